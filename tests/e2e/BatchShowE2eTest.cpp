// batch show as a process: thicknesses in the user's units from the settings
// file, and the --unit and --decimals options over them.

#include "CliProcess.h"

#include "store/batch/BatchObject.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class BatchShowE2e : public ::testing::Test
{
protected:
    // Stores a batch whose first series has upper limit 1500 and readings 250 and 1234, values
    // that the expected output shows as micrometres.
    void SetUp() override
    {
        EnsureApp();
        ASSERT_TRUE(FHome.isValid());
        File = FHome.path() + QStringLiteral("/Plate.dv7");
        TBatchObject batch(File);
        batch.Reset();
        TStatData &series = batch.Series(0);
        series.SetInput(siUpperLimit, 1500);
        series.AddReading(250, true, 1);
        series.AddReading(1234, true, 1);
        series.Calculate();
        ASSERT_TRUE(batch.SetModified(false));
    }
    void WriteSettings(const QByteArray &setup)
    {
        // RunCli points GAUGE_CONFIG_ROOT at home/config, so this is the settings file the command
        // line reads; each call rewrites it with the [Setup] header followed by the given keys.
        const QString folder = FHome.path() + QStringLiteral("/config/Dalvo 7");
        ASSERT_TRUE(QDir().mkpath(folder));
        QFile file(folder + QStringLiteral("/Settings.ini"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[Setup]\r\n" + setup);
    }
    // Every run asks for the readings list of File, so the output carries lines numbered 1 and 2.
    TCliRun Show(const QStringList &options)
    {
        return RunCli(QStringLiteral("dalvo7-cli"),
                      QStringList{QStringLiteral("batch"), QStringLiteral("show"), File, QStringLiteral("--readings")} + options,
                      FHome.path());
    }
    QString File;

private:
    QTemporaryDir FHome;
};

// The lines of the summary that carry the upper limit and the two readings.
void ExpectThicknesses(const TCliRun &run, const QString &limit, const QString &first, const QString &second)
{
    ASSERT_EQ(run.ExitCode, 0) << run.Err.toStdString();
    const QStringList lines = run.Out.split(u'\n');
    // Returns the first line whose trimmed text starts with the prefix, with whitespace collapsed
    // so column padding does not matter. When no line matches it returns an empty string, which
    // makes the checks below fail.
    const auto line = [&lines](const QString &start) {
        for (const QString &l : lines) {
            if (l.trimmed().startsWith(start))
                return l.simplified();
        }
        return QString();
    };
    EXPECT_EQ(line(QStringLiteral("Upper limit")), QStringLiteral("Upper limit ") + limit) << run.Out.toStdString();
    // The space after the number keeps "1 " from matching a line numbered 10 or more, and the
    // space after the value makes it a whole field.
    EXPECT_TRUE(line(QStringLiteral("1 ")).startsWith(QStringLiteral("1 ") + first + u' ')) << run.Out.toStdString();
    EXPECT_TRUE(line(QStringLiteral("2 ")).startsWith(QStringLiteral("2 ") + second + u' ')) << run.Out.toStdString();
}

TEST_F(BatchShowE2e, WithoutSettingsTheDefaultUnitsApply)
{
    // Without settings, 250 stays in um while 1234 and the limit 1500 switch to mm with three
    // decimals.
    ExpectThicknesses(Show({}), QStringLiteral("1.500 mm"), QStringLiteral("250 um"), QStringLiteral("1.234 mm"));
}

TEST_F(BatchShowE2e, TheSettingsFileChoosesUnitDecimalsAndSeparator)
{
    WriteSettings("BaseUnit=3\r\nAutoRange=0\r\nFixDecimal=1\r\nDecimal=2\r\nDecimalSeparator=44\r\n");
    // With these settings every value is in mils with two decimals: 1500/25.4 = 59.055 rounds to
    // 59,06, 250 gives 9,84 and 1234 gives 48,58.
    ExpectThicknesses(Show({}), QStringLiteral("59,06 mils"), QStringLiteral("9,84 mils"), QStringLiteral("48,58 mils"));
}

TEST_F(BatchShowE2e, OptionsOverrideTheSettings)
{
    WriteSettings("BaseUnit=3\r\nFixDecimal=1\r\nDecimal=2\r\nDecimalSeparator=44\r\n");
    ExpectThicknesses(Show({QStringLiteral("--unit"), QStringLiteral("um"), QStringLiteral("--decimals"), QStringLiteral("1")}),
                      QStringLiteral("1500,0 um"), QStringLiteral("250,0 um"), QStringLiteral("1234,0 um"));
    // --unit alone keeps the two decimals from the settings: 1500 um is 0.059 inch, shown as 0,06.
    ExpectThicknesses(Show({QStringLiteral("--unit"), QStringLiteral("inch")}), QStringLiteral("0,06 inch"),
                      QStringLiteral("0,01 inch"), QStringLiteral("0,05 inch"));
}

TEST_F(BatchShowE2e, BadOptionsAreUsageErrors)
{
    // An unknown unit, a decimal count of 10 and a non-number must each fail as a usage error
    // without printing anything on standard output.
    for (const QStringList &options : {QStringList{QStringLiteral("--unit"), QStringLiteral("furlong")},
                                       QStringList{QStringLiteral("--decimals"), QStringLiteral("10")},
                                       QStringList{QStringLiteral("--decimals"), QStringLiteral("two")}}) {
        const TCliRun run = Show(options);
        EXPECT_EQ(run.ExitCode, 2) << options.join(u' ').toStdString();
        EXPECT_TRUE(run.Out.isEmpty());
        EXPECT_FALSE(run.Err.isEmpty());
    }
}

} // namespace
