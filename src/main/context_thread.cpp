/*
 * Builds the policy and the asset server on a separate pthread and passes the outcome back through
 * a job on the caller's stack. The caller touches that job again only after joining, so it needs
 * no lock.
 */
#include "context_thread.hpp"

#include <pthread.h>

#include <deployment.hpp>
#include <exception>

namespace tavrin::startup {
namespace {

constexpr std::size_t context_stack = 8 * 1024 * 1024;

struct job {
    std::variant<app_context, context_failure> outcome{context_failure{false, "not run"}};
};

void* build(void* data) {
    auto* j = static_cast<job*>(data);
    // An exception leaving a thread's start function would end the process, so standard ones
    // become a context_failure carrying their text.
    try {
        app_context context;
        context.policy = config::configured_policy(deployment::api_url, deployment::kratos_url,
                                                   deployment::powersync_url);
        context.assets = std::make_unique<bundle::server>(bundle::embedded(), context.policy);
        j->outcome = std::move(context);
    } catch (const std::exception& e) {
        j->outcome = context_failure{false, e.what()};
    }
    return nullptr;
}

}  // namespace

std::variant<app_context, context_failure> build_context_on_thread() {
    job j;
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, context_stack);
    pthread_t thread;
    const int rc = pthread_create(&thread, &attributes, build, &j);
    pthread_attr_destroy(&attributes);
    if (rc != 0) return context_failure{true, "unable to create thread with 8MiB stack"};
    // The join must come before j is read or goes out of scope, because build writes through its
    // address.
    pthread_join(thread, nullptr);
    return std::move(j.outcome);
}

}  // namespace tavrin::startup
