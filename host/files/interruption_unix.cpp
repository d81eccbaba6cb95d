#include <algorithm>
#include <csignal>
#include <cstring>

#include <pthread.h>
#include <unistd.h>

#include "host/files/interruption.hpp"
#include "host/files/interruption_state.hpp"

namespace host::interruption {

namespace {

sigset_t Interruptions() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    return set;
}

// Only what a signal handler may do: unlink, write, and the signal again
// with its default action, which ends the process as the shell expects.
extern "C" void OnInterruption(int signal) {
    for (const auto& file : Temporaries()) ::unlink(file.c_str());
    if (const std::size_t width = LineWidth(); width > 0) {
        char blank[256];
        std::memset(blank, ' ', sizeof blank);
        [[maybe_unused]] ssize_t ignored = ::write(STDERR_FILENO, "\r", 1);
        for (std::size_t left = width; left > 0; left -= std::min(left, sizeof blank))
            ignored = ::write(STDERR_FILENO, blank, std::min(left, sizeof blank));
        ignored = ::write(STDERR_FILENO, "\r", 1);
    }
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    ::sigaction(signal, &fallback, nullptr);
    ::raise(signal);  // delivered as the handler returns
}

thread_local int heldDepth = 0;
thread_local sigset_t heldBefore;

}  // namespace

void Install() {
    struct sigaction action {};
    action.sa_handler = OnInterruption;
    action.sa_mask = Interruptions();
    for (int signal : {SIGINT, SIGTERM}) {
        struct sigaction previous {};
        // A shell that started the program ignoring the signal (a background job) keeps it ignored.
        if (::sigaction(signal, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN) continue;
        ::sigaction(signal, &action, nullptr);
    }
}

Held::Held() {
    if (heldDepth++ > 0) return;
    const sigset_t interruptions = Interruptions();
    ::pthread_sigmask(SIG_BLOCK, &interruptions, &heldBefore);
}

Held::~Held() {
    if (--heldDepth > 0) return;
    ::pthread_sigmask(SIG_SETMASK, &heldBefore, nullptr);
}

}  // namespace host::interruption
