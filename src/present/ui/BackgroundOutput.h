#pragma once

#include <QString>

#include <functional>

class QWidget;

// Runs one output (an export, a report written to a file) on a worker
// thread while the window's event loop goes on: the program repaints and
// the modal progress window shows the output's progress; its Cancel button
// and Esc stop the output at its next step. The job must only read data
// that nothing changes meanwhile (a copy of the batch).
class TBackgroundOutput
{
public:
    // Step and steps in all (0: not known); false tells the job to stop.
    using TProgress = std::function<bool(qint64 step, qint64 total)>;
    using TJob = std::function<bool(const TProgress &progress)>;
    // The progress window's text for a step.
    using TLabel = std::function<QString(qint64 step, qint64 total)>;

    TBackgroundOutput(QWidget *parent, const QString &title, TLabel label);

    // The job's result, once it has ended.
    bool Run(const TJob &job);
    bool Cancelled() const { return FCancelled; }

    static constexpr int UpdateMs = 50;

private:
    QWidget *FParent;
    QString FTitle;
    TLabel FLabel;
    bool FCancelled = false;
};
