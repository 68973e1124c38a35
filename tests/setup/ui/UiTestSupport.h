/*
 * Shared plumbing for widget tests: they create the QApplication once if absent, look up children
 * by object name with a recorded failure when one is missing, and pump events in 2 ms steps until
 * a condition holds or the deadline passes.
 */
#pragma once

#include <QApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>

inline void EnsureWidgetApp()
{
    static int argc = 1;
    static char name[] = "test_setup_ui";
    static char *argv[] = {name, nullptr};
    if (!QApplication::instance())
        new QApplication(argc, argv);
}

template <typename T> T *Child(QWidget &form, const QString &name)
{
    T *widget = form.findChild<T *>(name);
    EXPECT_NE(widget, nullptr) << name.toStdString();
    return widget;
}

inline void SpinUntil(const std::function<bool()> &done, int ms = 2000)
{
    const QDeadlineTimer deadline(ms);
    while (!done() && !deadline.hasExpired()) {
        QCoreApplication::processEvents();
        QThread::msleep(2);
    }
}
