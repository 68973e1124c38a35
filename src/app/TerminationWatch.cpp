/*
 * Turns SIGTERM, SIGINT and SIGHUP into the Terminated signal through a socket pair. The handler
 * writes one byte to one end, a QSocketNotifier on the other end wakes the event loop, and Drain
 * reads the byte and emits Terminated. The destructor puts the default handlers back and closes
 * both ends.
 */
#include "app/TerminationWatch.h"

#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {
// The signal handler may only write to a descriptor; the event loop reads
// the other end.
int SignalPair[2] = {-1, -1};
const int WatchedSignals[] = {SIGTERM, SIGINT, SIGHUP};
}

TTerminationWatch::TTerminationWatch(QObject *parent)
    : QObject(parent)
{
    // When the pair cannot be made, no notifier and no handlers are installed, so the signals keep
    // their default action.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, SignalPair) != 0)
        return;
    FNotifier = new QSocketNotifier(SignalPair[1], QSocketNotifier::Read, this);
    connect(FNotifier, &QSocketNotifier::activated, this, &TTerminationWatch::Drain);
    struct sigaction action = {};
    action.sa_handler = &TTerminationWatch::OnSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESTART lets system calls interrupted by the signal resume instead of failing with EINTR.
    action.sa_flags = SA_RESTART;
    for (int signal : WatchedSignals)
        ::sigaction(signal, &action, nullptr);
}

TTerminationWatch::~TTerminationWatch()
{
    for (int signal : WatchedSignals)
        std::signal(signal, SIG_DFL);
    if (SignalPair[0] >= 0) {
        ::close(SignalPair[0]);
        ::close(SignalPair[1]);
        SignalPair[0] = SignalPair[1] = -1;
    }
}

void TTerminationWatch::OnSignal(int)
{
    const char byte = 1;
    // Writing to a descriptor is all the handler does, since write may be called from a signal
    // handler; the result is ignored.
    [[maybe_unused]] const auto written = ::write(SignalPair[0], &byte, 1);
}

void TTerminationWatch::Drain()
{
    char byte = 0;
    // One byte is taken per activation, and each activation emits Terminated once.
    [[maybe_unused]] const auto read = ::read(SignalPair[1], &byte, 1);
    emit Terminated();
}
