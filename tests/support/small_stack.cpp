/*
 * Starts a thread with the wanted stack size, waits for it, and carries an exception from the body
 * back to the caller.
 */
#include "support/small_stack.h"

#include <pthread.h>

#include <exception>
#include <stdexcept>

namespace vesk::test {

namespace {
struct Job {
    const std::function<void()>* body;
    std::exception_ptr failure;
};

void* runJob(void* arg) {
    auto* job = static_cast<Job*>(arg);
    try {
        (*job->body)();
    } catch (...) {
        // An exception that left the thread's start function would end the program.
        job->failure = std::current_exception();
    }
    return nullptr;
}
}  // namespace

void runOnStack(std::size_t bytes, const std::function<void()>& body) {
    // The thread uses this local object, which is sound because pthread_join comes before the
    // return.
    Job job{&body, nullptr};
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, bytes);
    pthread_t thread;
    const int rc = pthread_create(&thread, &attr, runJob, &job);
    pthread_attr_destroy(&attr);
    if (rc != 0) throw std::runtime_error("cannot start a thread");
    pthread_join(thread, nullptr);
    if (job.failure) std::rethrow_exception(job.failure);
}

}  // namespace vesk::test
