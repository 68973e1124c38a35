#include "present/ui/BackgroundOutput.h"

#include <QEventLoop>
#include <QProgressDialog>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <climits>
#include <thread>

TBackgroundOutput::TBackgroundOutput(QWidget *parent, const QString &title, TLabel label)
    : FParent(parent), FTitle(title), FLabel(std::move(label))
{
}

bool TBackgroundOutput::Run(const TJob &job)
{
    std::atomic<qint64> step{0};
    std::atomic<qint64> total{0};
    std::atomic<bool> stop{false};
    FCancelled = false;

    QProgressDialog window(FLabel(0, 0), QStringLiteral("Cancel"), 0, 0, FParent);
    window.setWindowTitle(FTitle);
    window.setWindowModality(Qt::ApplicationModal);
    window.setMinimumDuration(0);
    window.setAutoClose(false);
    window.setAutoReset(false);
    // Cancel and Esc only ask the job to stop; the window goes when it has.
    QObject::connect(&window, &QProgressDialog::canceled, &window, [&] {
        stop = true;
        window.setLabelText(QStringLiteral("Cancelling..."));
    });
    window.show();

    QEventLoop loop;
    QTimer update;
    update.setInterval(UpdateMs);
    QObject::connect(&update, &QTimer::timeout, &window, [&] {
        if (stop)
            return;
        const qint64 steps = total;
        // A job may count a few steps more than it expected (header rows).
        const qint64 at = steps > 0 ? std::min<qint64>(step, steps) : step.load();
        window.setMaximum(static_cast<int>(std::min<qint64>(steps, INT_MAX)));
        window.setValue(static_cast<int>(std::min<qint64>(steps > 0 ? at : 0, INT_MAX)));
        window.setLabelText(FLabel(at, steps));
    });
    update.start();

    bool result = false;
    std::thread worker([&] {
        result = job([&](qint64 at, qint64 of) {
            step = at;
            total = of;
            return !stop;
        });
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec();
    worker.join();
    // A stop that came after the job had finished stopped nothing.
    FCancelled = stop && !result;
    return result;
}
