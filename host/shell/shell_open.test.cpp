/*
 * Checks which links may be opened and what the page is answered otherwise. The scope is tested
 * directly with a table of links; the command is tested through run_open, which runs the real row
 * with an opener that only records. Nothing is launched, so an empty `opened` shows that the
 * refusal came before the opener.
 */
#include "shell/shell_open.hpp"

#include <gtest/gtest.h>

namespace {

using tavrin::bridge::call;
using tavrin::bridge::json;

TEST(OpenScope, AcceptsWebMailAndPhoneAddressesOnly) {
    // Prefixes match in their exact case and only at the start, which is why the upper-case and
    // the embedded link fail; the "tel:+" link fails because '+' is not a word character.
    const std::pair<const char*, bool> cases[] = {
        {"https://www.tavrin.fr/aide", true},
        {"http://example.com", true},
        {"mailto:gestion@agence.fr", true},
        {"tel:0612345678", true},
        {"/home/user/Documents", false},
        {"file:///etc/passwd", false},
        {"https://", false},
        {"javascript:alert(1)", false},
        {"ftp://example.com/x", false},
        {"https://x", false},  // one word character, then nothing: the pattern wants more
        {"https://xy", true},
        {"https://x\ny", false},  // the character after the word one must not be a line break
        {"https://xy\nz", true},
        {"HTTPS://example.com", false},
        {"x https://example.com", false},
        {"mailto:", false},
        {"tel:+33612345678", false},
    };
    for (const auto& [path, allowed] : cases) EXPECT_EQ(tavrin::shell::in_open_scope(path), allowed) << path;
}

struct outcome {
    std::optional<tavrin::result<json>> answer;
    std::vector<std::string> opened;
};

// The callbacks write into `out` and the tests read it straight afterwards, so the row has to
// answer before run returns.
void run_open(outcome& out, json args) {
    auto handler = tavrin::shell::open_command([&](const std::string& url) -> tavrin::result<void> {
        out.opened.push_back(url);
        return {};
    });
    handler.run(call{"plugin:shell|open", std::move(args), {}, [&](tavrin::result<json> r) { out.answer = r; }, {}});
}

TEST(OpenCommand, OpensInScopeAndRefusesTheRest) {
    outcome ok;
    run_open(ok, {{"path", "https://www.tavrin.fr"}});
    ASSERT_TRUE(ok.answer && ok.answer->ok());
    EXPECT_TRUE(ok.answer->value().is_null());
    EXPECT_EQ(ok.opened, std::vector<std::string>{"https://www.tavrin.fr"});

    outcome refused;
    run_open(refused, {{"path", "/home/user"}});
    ASSERT_TRUE(refused.answer && !refused.answer->ok());
    EXPECT_EQ(refused.answer->message(),
              R"(Scoped command argument at position 0 was found, but failed regex validation ^((mailto:\w+)|(tel:\w+)|(https?://\w+)).+)");
    EXPECT_TRUE(refused.opened.empty());

    outcome missing;
    // Without a path the argument reader fails first, so the message names the missing key and not
    // the scope.
    run_open(missing, json::object());
    EXPECT_EQ(missing.answer->message(),
              "invalid args `path` for command `plugin:shell|open`: command plugin:shell|open missing required key path");
}

TEST(OpenCommand, RefusesOverlongLinksWithoutOpeningThem) {
    // The text before the padding is 25 bytes, so this link has exactly 16384 bytes, the limit
    // itself; one more byte is refused.
    const std::string longest = "https://www.tavrin.fr/?q=" + std::string(tavrin::shell::max_open_path_bytes - 25, 'a');
    EXPECT_TRUE(tavrin::shell::in_open_scope(longest));
    EXPECT_FALSE(tavrin::shell::in_open_scope(longest + "a"));

    // Paddings of 40960 and 4194304 bytes: both links fit the pattern, so only their size can
    // refuse them.
    for (std::size_t size : {40u << 10, 4u << 20}) {
        outcome refused;
        run_open(refused, {{"path", "https://www.tavrin.fr/?q=" + std::string(size, 'a')}});
        ASSERT_TRUE(refused.answer && !refused.answer->ok());
        EXPECT_EQ(refused.answer->message(),
                  "Scoped command argument at position 0 was found, but is longer than 16384 bytes");
        EXPECT_TRUE(refused.opened.empty());
    }
}

}  // namespace
