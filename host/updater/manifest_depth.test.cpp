#include <gtest/gtest.h>

#include "updater/manifest.hpp"

namespace tavrin::updater {
namespace {

// One extra member nested 100 000 levels deep once crashed every start through the update check.
TEST(Manifest, RefusesMembersNestedTooDeep) {
    for (const char* open_close : {"[]", "{}"}) {
        std::string deep;
        for (int i = 0; i < 100000; ++i) deep += open_close[0] == '[' ? "[" : R"({"k":)";
        deep += "0" + std::string(100000, open_close[1]);
        const auto m = parse_manifest(R"({"version": "0.1.2", "extra": )" + deep + "}");
        ASSERT_FALSE(m.ok());
        EXPECT_EQ(m.message(), "the response is nested deeper than 64 levels");
    }
    EXPECT_TRUE(parse_manifest(R"({"version": "0.1.2", "extra": [[[{"a": []}]]]})").ok());
}

}  // namespace
}  // namespace tavrin::updater
