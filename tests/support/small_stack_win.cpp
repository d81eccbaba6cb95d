/*
 * Runs the body on a Win32 thread with the given stack reservation, blocks until it ends and
 * passes its exception on to the caller.
 */
#include <windows.h>

#include <exception>
#include <stdexcept>

#include "tests/support/small_stack.hpp"

namespace zan::testing {

namespace {

struct Run {
    const std::function<void()>* body;
    std::exception_ptr failure;
};

DWORD WINAPI RunBody(LPVOID argument) {
    auto* run = static_cast<Run*>(argument);
    try {
        (*run->body)();
    } catch (...) {
        // Keeps the exception from leaving the thread procedure; the exception_ptr holds it alive
        // until the caller rethrows it.
        run->failure = std::current_exception();
    }
    return 0;
}

}  // namespace

void RunOnStackOf(std::size_t bytes, const std::function<void()>& body) {
    Run run{&body, nullptr};
    // The size is the reservation, as a host's linker setting would make it.
    HANDLE thread = CreateThread(nullptr, bytes, RunBody, &run, STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
    if (!thread) throw std::runtime_error("cannot start a thread with that stack");
    // The thread uses run on this stack frame, so nothing may return or read failure before the
    // wait ends.
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
    if (run.failure) std::rethrow_exception(run.failure);
}

}  // namespace zan::testing
