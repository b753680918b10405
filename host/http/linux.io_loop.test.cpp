#include "http/io_loop.hpp"

#include <glib.h>
#include <gtest/gtest.h>

namespace tavrin::http {
namespace {

// The program's engine sits on the UI thread's context; at exit that context's loop has
// already ended. The engine then runs what still waits and stops on the calling thread
// instead of waiting for a loop that will not come back.
TEST(ContextEngine, StopsWithoutALoopAndRunsWhatWaits) {
    GMainContext* context = g_main_context_new();
    auto engine = io_loop::start_on_context(context);
    ASSERT_TRUE(engine.ok()) << engine.message();
    int ran = 0;
    (*engine)->post([&] { ++ran; });
    (*engine)->run_and_wait([&] { ++ran; });
    EXPECT_EQ(ran, 2);  // the posted task first, then the waited one
    (*engine)->post([&] { ++ran; });
    engine->reset();
    EXPECT_EQ(ran, 3);
    g_main_context_unref(context);
}

}  // namespace
}  // namespace tavrin::http
