#include "instance/handover.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavrin::instance {
namespace {

TEST(Handover, ReadsBackWhatASecondLaunchSends) {
    for (const std::string& token : std::vector<std::string>{"", "gnome-shell/TAVRIN/1234-0-host_TIME5678", std::string(max_token_bytes, 'x')}) {
        auto read = parse_handover(encode({token}));
        ASSERT_TRUE(read) << read.message();
        EXPECT_EQ(read->startup_token, token);
    }
    // A token that could not travel is left out rather than sent cut.
    EXPECT_EQ(encode({"two words"}), "TAVRIN-HANDOVER/1\n");
}

TEST(Handover, RefusesAnythingElse) {
    const std::string cases[] = {
        "",
        "TAVRIN-HANDOVER/1",                        // no end of line
        "TAVRIN-HANDOVER/1\nmore\n",                // two lines
        "TAVRIN-HANDOVER/2\n",                      // another version
        "TAVRIN-HANDOVER/1x\n",
        "TAVRIN-HANDOVER/1 \n",                     // an empty token
        "TAVRIN-HANDOVER/1 a b\n",                  // a blank in the token
        "TAVRIN-HANDOVER/1 t\x01k\n",               // a control character
        "TAVRIN-HANDOVER/1 t\xc3\xa9\n",            // not ASCII
        "TAVRIN-HANDOVER/1 " + std::string(max_token_bytes + 1, 'x') + "\n",
        std::string(max_message_bytes + 1, '\n'),
    };
    for (const auto& message : cases) EXPECT_FALSE(parse_handover(message)) << message;
}

}  // namespace
}  // namespace tavrin::instance
