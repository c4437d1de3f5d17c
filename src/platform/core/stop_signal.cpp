#include "platform/core/stop_signal.h"

#include <csignal>

namespace Engine {
namespace {

volatile std::sig_atomic_t received = 0;

extern "C" void OnStopSignal(int signal) {
    if (received == 0) received = signal;
}

void SetAction(int signal, void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    // A blocking read or write in flight goes on; the frame loop looks at the flag next frame.
    action.sa_flags = SA_RESTART;
    sigaction(signal, &action, nullptr);
}

}  // namespace

void StopSignal::Install() {
    SetAction(SIGINT, OnStopSignal);
    SetAction(SIGTERM, OnStopSignal);
}

void StopSignal::Uninstall() {
    SetAction(SIGINT, SIG_DFL);
    SetAction(SIGTERM, SIG_DFL);
}

int StopSignal::Received() {
    return received;
}

const char* StopSignal::Name(int signal) {
    switch (signal) {
        case SIGINT: return "SIGINT";
        case SIGTERM: return "SIGTERM";
        default: return "a signal";
    }
}

int StopSignal::ExitCode(int signal) {
    return 128 + signal;
}

void StopSignal::SetReceived(int signal) {
    received = signal;
}

}  // namespace Engine
