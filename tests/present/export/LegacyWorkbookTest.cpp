/*
 * Tests saving the legacy .xls workbook through an external converter that is found on PATH. A
 * shell script installed into a temporary bin folder stands in for the converter, and TearDown
 * puts the old PATH back. The checks are that the converted file replaces an existing target
 * without leaving files behind, and that a failing or hanging converter is reported.
 */
#include "ExportFixture.h"

#include "present/SpreadsheetConverter.h"

#include <QDir>
#include <QFile>

namespace {

// A stand-in for the office suite's converter on PATH: it copies the
// source into the output folder under the new extension, or sleeps.
class LegacyWorkbookTest : public ExportTest
{
protected:
    QTemporaryDir bin;
    QByteArray path = qgetenv("PATH");

    void InstallConverter(const QByteArray &body)
    {
        QFile script(bin.filePath(QStringLiteral("soffice")));
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\n" + body);
        script.close();
        script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv("PATH", bin.path().toUtf8());
    }
    void TearDown() override { qputenv("PATH", path); }
};

// The script takes the last argument as the source and shifts until $1 is --outdir, so $2 is the
// folder. For /x/out.xlsx it copies the source to <folder>/out.xls.
const QByteArray CopyingConverter =
    "for last; do :; done\n"                                   // the source is the last argument
    "while [ \"$1\" != --outdir ]; do shift; done\n"
    "base=${last##*/}\n"
    "base=${base%.xlsx}\n"
    "/bin/cp \"$last\" \"$2/$base.xls\"\n";

TEST_F(LegacyWorkbookTest, ConvertedFileReplacesTheTarget)
{
    InstallConverter(CopyingConverter);
    AddReadings({{10}});
    {
        QFile old(Path(QStringLiteral("out.xls")));
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    TWorkbookExport exporter(*batch, options, content);
    EXPECT_TRUE(exporter.Write(Path(QStringLiteral("out.xls")))) << exporter.LastError().toStdString();
    qputenv("PATH", path);
    EXPECT_EQ(TWorkbookReader(Path(QStringLiteral("out.xls"))).SheetNames(),
              (QStringList{"Overview", "Statistics", "Readings", "Notes"}));
    // Only the target remains: no workbook from before the conversion and no hidden file.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("out.xls")});
}

TEST_F(LegacyWorkbookTest, ConverterFailuresAreReported)
{
    // A non-zero exit gives "could not convert", and a 5 s sleep overruns the 300 ms limit and
    // gives "did not finish". Each failure returns an empty path.
    const std::pair<QByteArray, const char *> cases[] = {
        {"exit 1\n", "could not convert"},
        {"/bin/sleep 5\n", "did not finish"},
    };
    for (const auto &[body, message] : cases) {
        InstallConverter(body);
        QString error;
        EXPECT_TRUE(TSpreadsheetConverter::Convert(Path(QStringLiteral("a.xlsx")), QStringLiteral("xls"), dir.path(),
                                                   error, 300)
                        .isEmpty());
        EXPECT_TRUE(error.contains(QString::fromLatin1(message))) << error.toStdString();
    }
}

} // namespace
