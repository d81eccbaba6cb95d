/*
 * Starts a POSIX thread with the requested stack size, waits for it and rethrows on the caller's
 * thread whatever the body threw.
 */
#include <pthread.h>

#include <exception>
#include <stdexcept>

#include "tests/support/small_stack.hpp"

namespace zan::testing {

namespace {

struct Run {
    // Borrowed, not copied: the caller's function outlives the thread because RunOnStackOf joins
    // before it returns.
    const std::function<void()>* body;
    std::exception_ptr failure;
};

void* RunBody(void* argument) {
    auto* run = static_cast<Run*>(argument);
    try {
        (*run->body)();
    } catch (...) {
        run->failure = std::current_exception();
    }
    return nullptr;
}

}  // namespace

void RunOnStackOf(std::size_t bytes, const std::function<void()>& body) {
    Run run{&body, nullptr};
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    const int sized = pthread_attr_setstacksize(&attributes, bytes);
    pthread_t thread;
    // A refused stack size is carried on as the start's error, so no thread is created with
    // another size.
    const int started = sized == 0 ? pthread_create(&thread, &attributes, RunBody, &run) : sized;
    pthread_attr_destroy(&attributes);
    if (started != 0) throw std::runtime_error("cannot start a thread with that stack");
    pthread_join(thread, nullptr);
    if (run.failure) std::rethrow_exception(run.failure);
}

}  // namespace zan::testing
