#pragma once
// SIGTERM, SIGINT and SIGHUP end the game the way its own quit does: the handler only records the signal,
// and the frame loop, seeing it, stops after the frame in progress, so the store's final write and every
// system's shutdown still run and the exit status is 0.
namespace gw {

// Installs the handlers (restarting interrupted system calls); the previous ones are put back by
// RestoreQuitSignals.
void InstallQuitSignals();
void RestoreQuitSignals();

// The handlers for as long as it lives.
struct QuitSignalsInstalled {
    QuitSignalsInstalled() { InstallQuitSignals(); }
    ~QuitSignalsInstalled() { RestoreQuitSignals(); }
    QuitSignalsInstalled(const QuitSignalsInstalled&) = delete;
    QuitSignalsInstalled& operator=(const QuitSignalsInstalled&) = delete;
};

// The signal received since InstallQuitSignals, or 0.
int ReceivedQuitSignal();
// "SIGTERM", "SIGINT" or "SIGHUP".
const char* QuitSignalName(int signal);

}  // namespace gw
