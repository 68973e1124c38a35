#pragma once

// One gauge for an end-to-end test: gaugesim on a pseudo-terminal, the
// command line run against it, and the simulator's state read once it ended.

#include "CliProcess.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <optional>

// One gauge for a test: gaugesim on a pseudo-terminal whose state is read
// once it has ended.
class TGaugeRun
{
public:
    static constexpr int FrameLimit = 255;

    TGaugeRun(const QString &scenario, const QStringList &faults, const QString &dir)
        : FDir(dir), FStateFile(dir + QStringLiteral("/state.json"))
    {
        FSim.emplace(scenario, faults, dir, QStringList{QStringLiteral("--state-out"), FStateFile});
    }
    bool Started() const { return FSim && FSim->Started; }

    TCliRun Cli(const QStringList &args, const QString &program = QStringLiteral("dalvo7-cli"))
    {
        return RunCli(program, QStringList{QStringLiteral("--port"), QStringLiteral("serial:") + FSim->Link} + args, FDir);
    }

    // Ends the simulator and reads what it wrote.
    QJsonObject State()
    {
        FSim.reset();
        QFile file(FStateFile);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << FStateFile.toStdString();
        const QJsonObject state = QJsonDocument::fromJson(file.readAll()).object();
        EXPECT_LE(state[QStringLiteral("state")][QStringLiteral("largestRequest")].toInt(), TGaugeRun::FrameLimit);
        return state;
    }

private:
    QString FDir;
    QString FStateFile;
    std::optional<TSimProcess> FSim;
};

