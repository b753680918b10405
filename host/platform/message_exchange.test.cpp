/*
 * Runs the exchange without a web view: the port and the host are lambdas that write into the
 * fields of exchange_on_port. A test feeds envelopes to receive(), calls the kept answers at the
 * moment it wants to examine, and checks the posted lines. The view's address is the field
 * `shown`, so changing it moves the view without starting a new document.
 */
#include "platform/message_exchange.hpp"

#include <gtest/gtest.h>

#include "core/base64.hpp"

namespace tavrin::platform {
namespace {

const std::string origin = "http://tavrin.localhost";
const std::string token = "00112233445566778899aabbccddeeff";

// The call is JSON text inside a JSON string, hence the escaped quotes. Only seq varies:
// envelope(2) differs from envelope(1) in that number alone, while the inner id stays 1.
std::string envelope(std::uint64_t seq) {
    return R"({"doc":")" + token + R"(","seq":)" + std::to_string(seq) + R"(,"call":"{\"id\":1,\"cmd\":\"c\",\"args\":{}}"})";
}

// An exchange over a port that records what it posts, with a host that keeps the calls.
struct exchange_on_port {
    std::string shown = origin + "/index.html";
    std::vector<std::string> posted;
    std::vector<std::string> shared;
    bool has_shared_buffers = false;
    std::vector<bridge::page_answer> answers;
    std::vector<bridge::caller> callers;
    int new_documents = 0;
    page_host host;
    // Declared after the host it refers to, so it is destroyed first.
    std::unique_ptr<message_exchange> exchange;

    // The lambdas capture this, so the object must stay where it was built.
    exchange_on_port() {
        host.on_message = [this](std::string_view, bridge::attached_bytes, const bridge::caller& from,
                                 bridge::page_answer answer, bridge::channel_sender) {
            callers.push_back(from);
            answers.push_back(std::move(answer));
        };
        host.on_new_document = [this] { ++new_documents; };
        page_port port;
        port.source = [this] { return std::optional<std::string>(shown); };
        port.post = [this](const std::string& line) { posted.push_back(line); };
        port.post_shared = [this](const std::string& about, const std::vector<std::uint8_t>&) {
            // Records only what it accepts; returning false sends the exchange to its Base64 path.
            if (has_shared_buffers) shared.push_back(about);
            return has_shared_buffers;
        };
        exchange = std::make_unique<message_exchange>(origin, std::move(port), host);
    }
};

TEST(MessageExchange, TakesCallsOnlyFromTheTopFrameOfTheAppOrigin) {
    exchange_on_port x;
    // A host that merely begins like the app's, another scheme, and the right origin in a
    // subframe.
    const message_source refused[] = {
        {"http://tavrin.localhost.evil/", true}, {"tavrin://localhost/", true}, {origin + "/frame.html", false}};
    for (const auto& from : refused) x.exchange->receive(from, envelope(1));
    EXPECT_TRUE(x.callers.empty());
    EXPECT_TRUE(x.posted.empty());

    x.exchange->receive({origin + "/feed", true}, envelope(2));
    ASSERT_EQ(x.callers.size(), 1u);
    EXPECT_EQ(x.callers[0].window_label, "main");
    EXPECT_EQ(x.callers[0].page_url, origin + "/feed");
    EXPECT_EQ(x.callers[0].origin, origin);
}

TEST(MessageExchange, RefusesWhatItCannotReadAndHandsDropsBack) {
    exchange_on_port x;
    // The call is a number here, but doc and seq can be read, so the refusal names call 4 with
    // kind 0, failure.
    x.exchange->receive({origin + "/", true}, R"({"doc":")" + token + R"(","seq":4,"call":7})");
    ASSERT_EQ(x.posted.size(), 1u);
    EXPECT_TRUE(x.posted[0].starts_with(token + " a 4 0 invalid bridge message: ")) << x.posted[0];
    // Nothing to address an answer to, so the count stays at one.
    x.exchange->receive({origin + "/", true}, "not json");
    EXPECT_EQ(x.posted.size(), 1u);

    const auto drop = x.exchange->receive({origin + "/", true}, R"({"doc":")" + token + R"(","drop":{"x":3,"y":9}})");
    ASSERT_TRUE(drop);
    EXPECT_EQ(drop->x, 3);
    EXPECT_EQ(drop->y, 9);
    EXPECT_TRUE(x.callers.empty());
}

TEST(MessageExchange, AnswersOnlyTheDocumentThatCalledWhileTheViewIsOnTheOrigin) {
    exchange_on_port x;
    const message_source page{origin + "/", true};
    for (std::uint64_t seq = 1; seq <= 4; ++seq) x.exchange->receive(page, envelope(seq));
    x.answers[0](bridge::page_reply{bridge::page_reply::form::json, {'4', '2'}});
    x.answers[1](fail("Command c not found"));
    EXPECT_EQ(x.posted, (std::vector<std::string>{token + " a 1 1 42", token + " a 2 0 Command c not found"}));

    // The document number still matches; the address alone stops this answer.
    x.shown = "about:blank";
    x.answers[2](bridge::page_reply{bridge::page_reply::form::json, {'1'}});
    x.shown = origin + "/";
    // Now the address is right again and the number has moved on, which stops the fourth answer.
    x.exchange->new_document();
    EXPECT_EQ(x.new_documents, 1);
    x.answers[3](bridge::page_reply{bridge::page_reply::form::json, {'1'}});
    EXPECT_EQ(x.posted.size(), 2u);

    // Answers after the exchange went reach nobody, and do not crash.
    auto late = x.answers[0];
    x.exchange.reset();
    late(bridge::page_reply{bridge::page_reply::form::json, {'1'}});
    EXPECT_EQ(x.posted.size(), 2u);
}

TEST(MessageExchange, LargeByteAnswersTakeTheSharedBufferWhereThereIsOne) {
    // One size on each side of the limit: 65536 bytes and 65535.
    const std::vector<std::uint8_t> large(shared_answer_from, 7), small(shared_answer_from - 1, 7);
    for (const bool buffers : {true, false}) {
        exchange_on_port x;
        x.has_shared_buffers = buffers;
        x.exchange->receive({origin + "/", true}, envelope(1));
        x.exchange->receive({origin + "/", true}, envelope(2));
        x.answers[0](bridge::page_reply{bridge::page_reply::form::bytes, large});
        x.answers[1](bridge::page_reply{bridge::page_reply::form::bytes, small});
        if (buffers) {
            EXPECT_EQ(x.shared, (std::vector<std::string>{R"({"doc":")" + token + R"(","length":65536,"seq":1})"}));
            ASSERT_EQ(x.posted.size(), 1u);
        } else {
            ASSERT_EQ(x.posted.size(), 2u);
            EXPECT_EQ(x.posted[0], token + " a 1 2 " + base64::encode(large));
        }
        // Below the limit the answer is Base64 even when the port has buffers.
        EXPECT_EQ(x.posted.back(), token + " a 2 2 " + base64::encode(small));
    }
}

TEST(MessageExchange, ChannelMessagesGoToTheCurrentDocumentWithItsFirstCallsToken) {
    exchange_on_port x;
    const bridge::channel_message message(nlohmann::json{{"n", 1}});
    // No call has named a token yet, so the message is dropped.
    x.exchange->emit(5, message);
    EXPECT_TRUE(x.posted.empty());
    x.exchange->receive({origin + "/", true}, envelope(1));
    x.exchange->emit(5, message);
    EXPECT_EQ(x.posted, (std::vector<std::string>{token + R"( c 5 {"n":1})"}));
    x.exchange->new_document();
    // new_document() cleared the token, so the line count stays at one.
    x.exchange->emit(5, message);
    EXPECT_EQ(x.posted.size(), 1u);
}

TEST(MessageExchange, DocumentScriptsArePreludeBridgeThenTheHostsOwn) {
    page_host host;
    host.page_scripts = {"/* link interceptor */"};
    const auto scripts = document_scripts(host, origin);
    ASSERT_EQ(scripts.size(), 3u);
    // The prelude carries the origin as a quoted string; the bridge script in between is only
    // counted.
    EXPECT_NE(scripts[0].find("\"http://tavrin.localhost\""), std::string::npos);
    EXPECT_EQ(scripts[2], "/* link interceptor */");
}

}  // namespace
}  // namespace tavrin::platform
