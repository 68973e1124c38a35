#include "InterruptRequest.h"

#include <atomic>
#include <csignal>
#include <unistd.h>

namespace {

// Written by the signal handler: only a lock-free atomic is safe there.
std::atomic<bool> Interrupted{false};
static_assert(std::atomic<bool>::is_always_lock_free);

extern "C" void OnInterrupt(int)
{
    Interrupted.store(true);
    static const char text[] = "\nStopping ... (press Ctrl+C again to end at once)\n";
    [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, text, sizeof text - 1);
}

} // namespace

void CatchInterrupt()
{
    struct sigaction action = {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    // Once caught, the next Ctrl+C takes the default action and ends the program.
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    sigaction(SIGINT, &action, nullptr);
}

bool InterruptRequested()
{
    return Interrupted.load();
}
