#include "app/quit_signals.h"

#include <pthread.h>

#include <atomic>
#include <csignal>
#include <cstddef>
#include <iterator>

namespace gw {
namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

// Written by the handler on whichever thread the signal lands; a lock-free atomic is safe there.
std::atomic<int> received{0};
static_assert(std::atomic<int>::is_always_lock_free);

struct sigaction previous[std::size(kSignals)];
bool installed = false;

void OnSignal(int signal) {
    int none = 0;
    received.compare_exchange_strong(none, signal);  // the first one names the quit
}

}  // namespace

void InstallQuitSignals() {
    received = 0;
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigset_t wanted;
    sigemptyset(&wanted);
    for (std::size_t i = 0; i < std::size(kSignals); ++i) {
        sigaction(kSignals[i], &action, &previous[i]);
        sigaddset(&wanted, kSignals[i]);
    }
    // A mask inherited from whoever started the game must not keep them away.
    pthread_sigmask(SIG_UNBLOCK, &wanted, nullptr);
    installed = true;
}

void RestoreQuitSignals() {
    if (!installed) return;
    for (std::size_t i = 0; i < std::size(kSignals); ++i) sigaction(kSignals[i], &previous[i], nullptr);
    installed = false;
}

int ReceivedQuitSignal() { return received.load(); }

const char* QuitSignalName(int signal) {
    switch (signal) {
    case SIGTERM:
        return "SIGTERM";
    case SIGINT:
        return "SIGINT";
    case SIGHUP:
        return "SIGHUP";
    default:
        return "a signal";
    }
}

}  // namespace gw
