// The document converter on a leash: a stand-in on PATH that starts a
// process of its own and then hangs, as the office suite does. After a
// time-out or a cancel neither process may survive, and the private
// profile is gone.

#include "present/ConverterProcess.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

// Running, not a zombie waiting to be reaped.
bool Alive(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = stat.readAll();
    const qsizetype close = line.lastIndexOf(')');
    return close > 0 && close + 2 < line.size() && line[close + 2] != 'Z';
}

bool EndsWithin(qint64 pid, int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (Alive(pid) && clock.elapsed() < ms)
        QThread::msleep(20);
    return !Alive(pid);
}

class ConverterProcessTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(FBin.isValid() && FRecord.isValid());
        QFile script(FBin.filePath(QStringLiteral("soffice")));
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        // The profile argument comes first; the helper hangs as long as its parent.
        script.write("#!/bin/sh\n"
                     "printf '%s\\n' \"$1\" > \"$RECORD/profile\"\n"
                     "/bin/sleep 300 &\n"
                     "echo $! > \"$RECORD/child\"\n"
                     "echo $$ > \"$RECORD/self\"\n"
                     "/bin/sleep 300\n");
        script.close();
        script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv("PATH", FBin.path().toUtf8());
        qputenv("RECORD", FRecord.path().toUtf8());
    }
    void TearDown() override { qputenv("PATH", FPath); }

    qint64 Recorded(const char *name) const
    {
        QFile file(FRecord.filePath(QString::fromLatin1(name)));
        return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed().toLongLong() : 0;
    }
    QString ProfileFolder() const
    {
        QFile file(FRecord.filePath(QStringLiteral("profile")));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        const QString argument = QString::fromUtf8(file.readAll().trimmed());
        return QUrl(argument.section(u'=', 1)).toLocalFile();
    }
    void ExpectNothingLeft() const
    {
        ASSERT_GT(Recorded("self"), 0) << "the stand-in ran";
        ASSERT_GT(Recorded("child"), 0);
        EXPECT_TRUE(EndsWithin(Recorded("self"), 3000)) << "the converter itself";
        EXPECT_TRUE(EndsWithin(Recorded("child"), 3000)) << "the process it started";
        ASSERT_FALSE(ProfileFolder().isEmpty());
        EXPECT_FALSE(QFileInfo::exists(ProfileFolder())) << ProfileFolder().toStdString();
    }

    QTemporaryDir FBin;
    QTemporaryDir FRecord;
    QByteArray FPath = qgetenv("PATH");
};

TEST_F(ConverterProcessTest, TimeOutEndsTheWholeGroupAndRemovesTheProfile)
{
    TConverterProcess converter;
    EXPECT_TRUE(converter.Convert(FRecord.filePath(QStringLiteral("a.xlsx")), QStringLiteral("xls"), FRecord.path(), 500)
                    .isEmpty());
    EXPECT_TRUE(converter.Error().contains(QStringLiteral("did not finish"))) << converter.Error().toStdString();
    ExpectNothingLeft();
}

TEST_F(ConverterProcessTest, CancelEndsTheWholeGroupAndRemovesTheProfile)
{
    TConverterProcess converter;
    // Cancelled once the stand-in has started its helper.
    const auto cancelled = [this] { return Recorded("self") > 0; };
    EXPECT_TRUE(converter.Convert(FRecord.filePath(QStringLiteral("a.doc")), QStringLiteral("rtf"), FRecord.path(),
                                  60000, cancelled)
                    .isEmpty());
    EXPECT_TRUE(converter.Error().contains(QStringLiteral("cancelled"))) << converter.Error().toStdString();
    ExpectNothingLeft();
}

} // namespace
