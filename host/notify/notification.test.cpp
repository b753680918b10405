/*
 * Checks the path of a notification request from its JSON arguments to the desktop. first_line and
 * read_notification are called directly with accepted and refused input; notify_command is then
 * run whole, with a recording notifier in place of the desktop and a clock moved by hand, so that
 * what is shown, what is answered and how many pass in a minute can be compared without a
 * notification service or any waiting.
 */
#include "notify/notification.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "notify/notifier.hpp"

namespace {

using tavrin::bridge::json;
using tavrin::notify::first_line;

// Only the command name and the arguments are filled in; tests that run the command set `respond`
// themselves before passing the call on.
tavrin::bridge::call call_with(json args) {
    return {"plugin:notification|notify", std::move(args), {}, {}, {}};
}

TEST(FirstLine, Cases) {
    struct row {
        std::string text;
        std::size_t max;
        std::optional<std::string> line;  // nullopt: refused
    };
    // Only control characters are dropped, so an escape sequence loses its ESC byte but keeps
    // "[31m". Literals such as "\xae" "evil" are split because a hex escape would otherwise take
    // in the 'e' that follows. The four refused rows are a sequence cut short, an overlong form, a
    // surrogate and a code point beyond U+10FFFF.
    const row cases[] = {
        {"Fuite d’eau au 3e", 100, "Fuite d’eau au 3e"},
        {"\n\n  Dégât des eaux  \nMot de passe : hunter2", 100, "Dégât des eaux"},
        {"a\tb\x1b" "[31mc\x7f", 100, "ab[31mc"},
        {"un   deux\xc2\xa0trois", 100, "un deux trois"},
        {"\xe2\x80\xae" "evil\xe2\x80\xac", 100, "evil"},
        {"ligne\xe2\x80\xa8suite", 100, "ligne"},
        // Cut on a character boundary, the ellipsis inside the bound.
        {"ééééé", 8, "éé…"},
        {"abcdefgh", 8, "abcdefgh"},
        {"abcdefghi", 8, "abcde…"},
        {"", 10, ""},
        {"\xc3", 10, std::nullopt},
        {"\xc0\xaf", 10, std::nullopt},
        {"\xed\xa0\x80", 10, std::nullopt},
        {"\xf4\x90\x80\x80", 10, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto line = first_line(c.text, c.max);
        if (!c.line) {
            EXPECT_FALSE(line.ok()) << c.text;
            continue;
        }
        ASSERT_TRUE(line.ok()) << c.text << ": " << line.message();
        EXPECT_EQ(*line, *c.line) << c.text;
        // Holds for the rows with an ellipsis too: "abcdefghi" becomes "abcde…", 5 + 3 bytes for a
        // limit of 8.
        EXPECT_LE(line->size(), c.max) << c.text;
    }
}

TEST(ReadNotification, KeepsWhatIsShownBoundedAndTheTargetPlain) {
    // The body's second line must not be shown, and the target uses each kind of punctuation that
    // is allowed.
    auto ok = tavrin::notify::read_notification(
        call_with({{"title", "Urgent : fuite"}, {"body", "Appartement 12\nclé : 1234"}, {"target", "feed:item/abc-12_3.4"}}));
    ASSERT_TRUE(ok.ok()) << ok.message();
    EXPECT_EQ(ok->title, "Urgent : fuite");
    EXPECT_EQ(ok->body, "Appartement 12");
    EXPECT_EQ(ok->target, "feed:item/abc-12_3.4");

    const auto no_body = tavrin::notify::read_notification(call_with({{"title", "T"}, {"target", "t"}}));
    ASSERT_TRUE(no_body.ok());
    EXPECT_EQ(no_body->body, "");

    // Pairs of arguments and a part of the message expected, so that a request refused for some
    // other reason fails the test. The targets of 0 and 201 bytes lie just outside the accepted 1
    // to 200, and the title of 20000 bytes is refused, where one of 201 to 16384 would only be
    // cut.
    const std::pair<json, std::string> refused[] = {
        {{{"body", "b"}, {"target", "t"}}, "missing required key title"},
        {{{"title", " \n "}, {"target", "t"}}, "`title` for command `plugin:notification|notify`: empty"},
        {{{"title", 5}, {"target", "t"}}, "expected a string"},
        {{{"title", "T"}, {"target", "feed item"}}, "only letters, digits"},
        {{{"title", "T"}, {"target", "javascript:alert(1)//<x>"}}, "only letters, digits"},
        {{{"title", "T"}, {"target", ""}}, "empty or longer than 200 bytes"},
        {{{"title", "T"}, {"target", std::string(201, 'a')}}, "empty or longer than 200 bytes"},
        {{{"title", std::string(20000, 'a')}, {"target", "t"}}, "longer than 16384 bytes"},
    };
    for (const auto& [args, text] : refused) {
        const auto got = tavrin::notify::read_notification(call_with(args));
        ASSERT_FALSE(got.ok()) << args.dump();
        EXPECT_NE(got.message().find(text), std::string::npos) << got.message();
    }
}

// Keeps what it is given and calls `done` before show returns, so a test can look at the answers
// as soon as the command has run.
class recording_notifier final : public tavrin::notify::notifier {
  public:
    std::vector<tavrin::notify::notification> shown;
    // Success unless a test sets a failure, which then answers each later show.
    tavrin::result<void> answer = {};
    void show(tavrin::notify::notification n, std::function<void(tavrin::result<void>)> done) override {
        shown.push_back(std::move(n));
        done(answer);
    }
};

TEST(NotifyCommand, ShowsCheckedRequestsAndPassesTheDesktopsRefusalOn) {
    recording_notifier desktop;
    // The command gets its notifier through a function, which lets the last part of this test hand
    // it none.
    const auto command = tavrin::notify::notify_command([&desktop] { return &desktop; }).run;
    std::vector<tavrin::result<json>> answers;
    const auto run = [&](json args) {
        auto c = call_with(std::move(args));
        c.respond = [&answers](tavrin::result<json> r) { answers.push_back(std::move(r)); };
        command(std::move(c));
    };
    // One request that is shown, one refused for the blank in its target, and one that reaches the
    // desktop but is turned down there: three answers, two notifications recorded.
    run({{"title", "Nouvel incident"}, {"body", "Ascenseur bloqué"}, {"target", "feed:1"}});
    run({{"title", "Nouvel incident"}, {"target", "feed 1"}});
    desktop.answer = tavrin::fail("the desktop's notification service refused the notification: no server");
    run({{"title", "Encore"}, {"target", "feed:2"}});

    ASSERT_EQ(answers.size(), 3u);
    EXPECT_TRUE(answers[0].ok());
    EXPECT_FALSE(answers[1].ok());
    ASSERT_FALSE(answers[2].ok());
    EXPECT_EQ(answers[2].message(), "the desktop's notification service refused the notification: no server");
    ASSERT_EQ(desktop.shown.size(), 2u);  // the refused request never reached the desktop
    EXPECT_EQ(desktop.shown[0].body, "Ascenseur bloqué");

    // With no notifier the command must still answer, with an error, rather than leave the page
    // waiting.
    const auto without = tavrin::notify::notify_command([] { return nullptr; }).run;
    auto c = call_with({{"title", "T"}, {"target", "t"}});
    std::optional<tavrin::result<json>> answer;
    c.respond = [&answer](tavrin::result<json> r) { answer = std::move(r); };
    without(std::move(c));
    ASSERT_TRUE(answer && !answer->ok());
    EXPECT_EQ(answer->message(), "the desktop's notification service is not available");
}

// A page notifying in a loop showed every one (2 000 in 221 ms): a minute holds a bounded
// number, refused ones are not counted, and the minute slides.
TEST(NotifyCommand, ShowsABoundedNumberInAnyMinute) {
    using namespace std::chrono_literals;
    recording_notifier desktop;
    // The command reads the time through the lambda below, which captures `now` by reference, so
    // adding to `now` moves the command's clock.
    auto now = tavrin::notify::rate_limit::clock::time_point{} + 1h;
    const auto command = tavrin::notify::notify_command([&desktop] { return &desktop; }, [&now] { return now; }).run;
    std::vector<std::string> refusals;
    const auto notify = [&](int times) {
        for (int i = 0; i < times; ++i) {
            auto c = call_with({{"title", "Incident"}, {"target", "feed:" + std::to_string(i)}});
            c.respond = [&refusals](tavrin::result<json> r) {
                if (!r) refusals.push_back(r.message());
            };
            command(std::move(c));
        }
    };
    const std::size_t limit = tavrin::notify::max_notifications_per_minute;

    // All 2000 requests carry the same instant: the first `limit` are shown and each of the others
    // gets a refusal.
    notify(2000);
    EXPECT_EQ(desktop.shown.size(), limit);
    ASSERT_EQ(refusals.size(), 2000 - limit);
    EXPECT_EQ(refusals.front(), tavrin::notify::too_many_notifications);
    // At 59 seconds the first batch still counts in full, so even a single request is refused.
    now += 59s;
    notify(1);
    EXPECT_EQ(desktop.shown.size(), limit) << "still the same minute";
    // Exactly 60 seconds after the first batch its places are free again. Of the limit + 1
    // requests one is refused, which gives 2 * limit in all; had the earlier refusals been
    // counted, fewer would pass.
    now += 1s;
    notify(static_cast<int>(limit) + 1);
    EXPECT_EQ(desktop.shown.size(), 2 * limit) << "a new minute, as many again";
}

}  // namespace
