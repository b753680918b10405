/*
 * Tests the rules of the Linux web view without a running WebKit: web_view::attach is given a fake
 * engine, and each test then plays both sides, raising WebKit's events and answering calls as the
 * host. The fake's start() leaves the webkit_events pointer in a state block shared with the test,
 * which also collects the scripts, page calls and print requests the view causes. A call goes from
 * send() through on_message to a recording host, and its answer comes back as a real user message
 * that read_answer() unpacks. What a call sends on its own channel waits for the GLib main
 * context, so a test runs that context by hand before it counts page calls.
 */
#include "platform/linux.webview.hpp"

#include <gio/gunixfdlist.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <memory>
#include <thread>

#include "bridge/page_script.hpp"
#include "config/app_config.hpp"
#include "core/linux.gobject_ptr.hpp"
#include "platform/linux.shared_bytes.hpp"
#include "webext/page_protocol.hpp"

namespace tavrin::platform {
namespace {

using namespace page_protocol;

// Without a trailing slash, so that paths can be appended and the value equals the origin a caller
// is given.
const std::string app = "tavrin://localhost";

// One answer the view sent back on a message, read out of its parameters.
struct answer {
    // `kind` is compared with page_protocol's answer constants. `region` and `length` are checked
    // for shared answers, whose `payload` is expected to be empty.
    guint kind = 0, region = 0, length = 0;
    std::vector<std::uint8_t> payload;
    std::vector<std::uint8_t> shared;  // what the region's descriptor holds, for shared answers
};

// Unpacks three unsigned integers and a byte array, then, if the message carries a descriptor
// list, reads `length` bytes from its one descriptor. The result holds copies, so it does not
// depend on the message staying alive.
answer read_answer(WebKitUserMessage* message) {
    answer out;
    EXPECT_STREQ(webkit_user_message_get_name(message), answer_message);
    GVariant* body = nullptr;
    g_variant_get(webkit_user_message_get_parameters(message), "(uuu@ay)", &out.kind, &out.region, &out.length, &body);
    // The "@ay" format gives back a new reference to the array, which `held` releases on return;
    // the data pointer below is good only as long as that.
    const gvariant_ptr held(body);
    gsize size = 0;
    // The last argument is the element size, so `size` counts bytes; an empty array gives 0 and
    // the assign copies nothing.
    const auto* data = static_cast<const std::uint8_t*>(g_variant_get_fixed_array(body, &size, 1));
    out.payload.assign(data, data + size);
    if (GUnixFDList* fds = webkit_user_message_get_fd_list(message)) {
        EXPECT_EQ(g_unix_fd_list_get_length(fds), 1);
        // g_unix_fd_list_get returns a duplicate, so closing it below leaves the message's own
        // list as it was.
        const int fd = g_unix_fd_list_get(fds, 0, nullptr);
        out.shared.resize(out.length);
        // Duplicated descriptors share one file position; pread takes its own offset and neither
        // depends on that position nor moves it.
        EXPECT_EQ(pread(fd, out.shared.data(), out.length, 0), static_cast<ssize_t>(out.length));
        close(fd);
    }
    return out;
}

// WebKit as the view's rules see it: what they asked of it, and the events to raise.
struct fake_engine final : webkit_engine {
    // Kept apart from the engine because the view owns the engine: a test holds this block too,
    // and can still read it after the view is destroyed.
    struct state {
        webkit_events* events = nullptr;
        // What start() returns; left alone, it is a success.
        result<void> starts;
        std::vector<std::string> scripts;
        std::string start_url;
        // The answer of has_view(); a test sets it to false to play a view that is not there.
        bool view = true;
        std::optional<std::string> uri = app + "/index.html";
        // One call_in_page, with its named arguments already read out, since the GVariant is
        // released when that call returns.
        struct page_call {
            std::string body;
            double channel;
            std::string text;
        };
        std::vector<page_call> page_calls;
        // The callbacks of print requests not yet ended. The fake never calls them itself, so a
        // test decides when the dialog ends.
        std::vector<std::function<void(result<void>)>> prints;
    };
    std::shared_ptr<state> s;
    explicit fake_engine(std::shared_ptr<state> shared) : s(std::move(shared)) {}

    result<void> start(webkit_events& events, const std::vector<std::string>& scripts,
                       const std::string& start_url) override {
        // Recorded before `starts` is returned, so even a refused start leaves its arguments to be
        // read.
        s->events = &events;
        s->scripts = scripts;
        s->start_url = start_url;
        return s->starts;
    }
    [[nodiscard]] bool has_view() const override { return s->view; }
    [[nodiscard]] std::optional<std::string> uri() const override { return s->uri; }
    void call_in_page(std::string_view body, GVariant* arguments) override {
        // The arguments arrive floating; sinking them makes `held` their owner and releases them
        // on return.
        const gvariant_ptr held(g_variant_ref_sink(arguments));
        double channel = 0;
        // The "&s" lookup below lends a pointer into the variant, so the text is copied into
        // page_calls while `held` still lives. The channel is looked up as a double, and an
        // argument of another type would fail the check.
        const char* text = nullptr;
        EXPECT_TRUE(g_variant_lookup(held.get(), "channel", "d", &channel));
        EXPECT_TRUE(g_variant_lookup(held.get(), "text", "&s", &text));
        s->page_calls.push_back({std::string(body), channel, text ? text : ""});
    }
    void print(std::function<void(result<void>)> done) override { s->prints.push_back(std::move(done)); }
};

// A bound view on the fake engine, with a host that records what reaches it.
struct bound_view {
    // One call as the host received it. `answer` and `emit` are kept so that a test can use them
    // later, out of order, or after the document that called has been replaced.
    struct call {
        std::string message;
        bridge::attached_bytes attached;
        bridge::caller from;
        bridge::page_answer answer;
        bridge::channel_sender emit;
    };
    std::shared_ptr<fake_engine::state> engine = std::make_shared<fake_engine::state>();
    std::vector<call> calls;
    std::vector<std::string> opened;
    struct drop {
        std::vector<std::string> paths;
        int x, y;
    };
    std::vector<drop> drops;
    int new_documents = 0, closed = 0;
    // The answers sent back, per message, in the order the messages came.
    std::vector<std::vector<gobject_ptr<WebKitUserMessage>>> answers;
    page_host host;
    // Declared last, so destroyed first: the host's callbacks and the close handler write into the
    // members above. It stays null when attach() fails, which is why tests assert on it before
    // going on.
    std::unique_ptr<web_view> bound;

    // Fills the host with callbacks that record, then attaches a view to a fake engine whose
    // start() returns `starts`. The callbacks capture `this`, so the object must stay where it was
    // built.
    explicit bound_view(result<void> starts = {}) {
        engine->starts = std::move(starts);
        // A bundle of two assets: the page has a policy, the style sheet has none, and another
        // path fails with a reason that names it.
        host.serve = [](std::string_view path) -> result<bundle::response> {
            if (path == "/index.html" || path == "/") return bundle::response{{'<', 'p', '>'}, "text/html", "default-src 'self'"};
            if (path == "/assets/app.css") return bundle::response{{'p', '{', '}'}, "text/css", std::nullopt};
            return fail("asset not found: " + std::string(path));
        };
        host.page_scripts = {"/* link interceptor */"};
        host.on_message = [this](std::string_view message, bridge::attached_bytes attached, const bridge::caller& from,
                                 bridge::page_answer answer, bridge::channel_sender emit) {
            calls.push_back({std::string(message), std::move(attached), from, std::move(answer), std::move(emit)});
        };
        host.on_new_document = [this] { ++new_documents; };
        host.open_external = [this](const std::string& url) { opened.push_back(url); };
        host.on_file_drop = [this](const std::vector<std::string>& paths, int x, int y) { drops.push_back({paths, x, y}); };
        auto made = web_view::attach(host, {std::make_unique<fake_engine>(engine)}, [this] { ++closed; });
        if (made) bound = std::move(*made);
    }

    // Needs a start() to have run, since the pointer is null until then.
    webkit_events& events() const { return *engine->events; }

    // A message from the web process module; true when the view took it.
    bool send(const char* name, GVariant* parameters, GUnixFDList* files = nullptr) {
        // A user message begins with a floating reference; sink() takes it over, here for the
        // message and below for each answer.
        const auto message = sink(webkit_user_message_new_with_fd_list(name, parameters, files));
        // The slot is made before the event is raised, because a refused message is answered while
        // on_message still runs. The callback keeps an index and not a reference, since later
        // messages may move the vector's elements.
        const std::size_t index = answers.size();
        answers.emplace_back();
        return events().on_message(message.get(), [this, index](WebKitUserMessage* a) { answers[index].push_back(sink(a)); });
    }
    // The parameters of a call are a single bare string holding its JSON text.
    bool call(const std::string& text, GUnixFDList* files = nullptr) {
        return send(call_message, g_variant_new_string(text.c_str()), files);
    }
    // The only answer to the `index`th message.
    answer answered(std::size_t index) {
        // Fails on a second answer as well as on a missing one. EXPECT lets the function go on, so
        // the empty case returns a blank answer instead of reading an element that is not there.
        EXPECT_EQ(answers.at(index).size(), 1u);
        return answers.at(index).empty() ? answer{} : read_answer(answers[index][0].get());
    }
};

// Runs what is ready on the default main context, without blocking, until nothing is left. A check
// that nothing arrived needs it too, or it would pass while the message was still queued.
void run_ui_work() {
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
}

// A sealed-enough memory file holding `bytes`, as the web process module attaches them.
int memory_file(const std::vector<std::uint8_t>& bytes) {
    // The write leaves the file position at the end, so the bytes are found only by a reader that
    // starts from offset 0 itself. The caller owns the descriptor.
    const int fd = memfd_create("attached", MFD_CLOEXEC);
    EXPECT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    return fd;
}

// Takes over the descriptors: the list stores a duplicate of each, so the originals are closed
// here and the files live as long as the list. The order given is the order of the call's byte
// arrays.
gobject_ptr<GUnixFDList> files_of(const std::vector<int>& fds) {
    gobject_ptr<GUnixFDList> list(g_unix_fd_list_new());
    for (const int fd : fds) {
        EXPECT_GE(g_unix_fd_list_append(list.get(), fd, nullptr), 0);
        close(fd);
    }
    return list;
}

// Covers the ways attach() can end: a view, with the scripts and start address handed to the
// engine, or a failure, from an engine whose start() fails and from no engine at all.
TEST(LinuxWebView, SetsUpTheViewThenOpensTheStartPage) {
    bound_view v;
    ASSERT_TRUE(v.bound);
    // The bridge first, then the host's scripts.
    ASSERT_EQ(v.engine->scripts.size(), 2u);
    EXPECT_EQ(v.engine->scripts[0], bridge::page_script());
    EXPECT_EQ(v.engine->scripts[1], "/* link interceptor */");
    EXPECT_EQ(v.engine->start_url, app + "/index.html");

    // An engine that cannot start leaves no view, and says why.
    bound_view refused(fail("the web view could not be created"));
    ASSERT_FALSE(refused.bound);
    page_host host;
    // With a null engine there is no start() to give a reason, so attach() must supply the message
    // itself.
    const auto without = web_view::attach(host, {nullptr}, nullptr);
    ASSERT_FALSE(without);
    EXPECT_EQ(without.message(), "the web view could not be created");
}

TEST(LinuxWebView, ServesTheBundleWithItsTypeAndPolicyAndFailsUnknownAssetsWithTheReason) {
    bound_view v;
    ASSERT_TRUE(v.bound);
    const auto page = v.events().on_request("/index.html");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    // The headers are compared as an ordered list, so the type coming before the policy is part of
    // the check.
    EXPECT_EQ(page->headers, (std::vector<std::pair<std::string, std::string>>{
                                 {"Content-Type", "text/html"}, {"Content-Security-Policy", "default-src 'self'"}}));
    EXPECT_EQ(page->body, (std::vector<std::uint8_t>{'<', 'p', '>'}));

    const auto style = v.events().on_request("/assets/app.css");
    ASSERT_TRUE(style);
    // A response without a policy gets no policy header at all, rather than one with an empty
    // value.
    EXPECT_EQ(style->headers, (std::vector<std::pair<std::string, std::string>>{{"Content-Type", "text/css"}}));

    // WebKit fails the load with the reason: no body of ours stands in for the asset.
    const auto missing = v.events().on_request("/nothing");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.message(), "asset not found: /nothing");
}

TEST(LinuxWebView, TakesCallsAsTextAndNamesTheCallerFromTheView) {
    bound_view v;
    ASSERT_TRUE(v.bound);
    // Not ours: another name, another type, nothing at all. WebKit goes on with them.
    EXPECT_FALSE(v.send("tavrin:other", g_variant_new_string("{}")));
    // The right name with a number in place of the text, then with no parameters at all: both the
    // null and the type have to be checked before the string is read.
    EXPECT_FALSE(v.send(call_message, g_variant_new_uint32(1)));
    EXPECT_FALSE(v.send(call_message, nullptr));
    EXPECT_TRUE(v.calls.empty());

    EXPECT_TRUE(v.call(R"({"id":1,"cmd":"c","args":{}})"));
    ASSERT_EQ(v.calls.size(), 1u);
    // The text reaches the host exactly as the page sent it.
    EXPECT_EQ(v.calls[0].message, R"({"id":1,"cmd":"c","args":{}})");
    EXPECT_TRUE(v.calls[0].attached.empty());
    // Who called is the page the view shows, never what the message says.
    EXPECT_EQ(v.calls[0].from.origin, "tavrin://localhost");
    EXPECT_EQ(v.calls[0].from.page_url, "tavrin://localhost/index.html");
    EXPECT_EQ(v.calls[0].from.window_label, "main");

    // A view that went elsewhere names that origin, which the allow-list then refuses.
    v.engine->uri = "https://evil.example/page";
    // The address is asked of the engine at each call, so changing it between two calls changes
    // the caller that the host is told of.
    v.call("{}");
    v.engine->uri = std::nullopt;
    v.call("{}");
    ASSERT_EQ(v.calls.size(), 3u);
    EXPECT_EQ(v.calls[1].from.origin, "https://evil.example");
    // No address gives an empty origin, which does not equal the app's.
    EXPECT_EQ(v.calls[2].from.origin, "");
    EXPECT_EQ(v.calls[2].from.page_url, "");
}

TEST(LinuxWebView, AnswersGoBackOnTheirOwnCallAndUnreadableBytesNeverReachTheHost) {
    bound_view v;
    ASSERT_TRUE(v.bound);
    v.call("1");
    v.call("2");
    v.call("3");
    ASSERT_EQ(v.calls.size(), 3u);
    // Answered out of order, second call first, to show that each reply is tied to its own
    // message. The three replies also cover the three outcomes: JSON, a failure and bytes.
    v.calls[1].answer(bridge::page_reply{bridge::page_reply::form::json, {'[', '2', ']'}});
    v.calls[0].answer(fail("refused"));
    v.calls[2].answer(bridge::page_reply{bridge::page_reply::form::bytes, {1, 2, 3}});
    const auto first = v.answered(0), second = v.answered(1), third = v.answered(2);
    EXPECT_EQ(first.kind, failure_answer);
    // The payload of a failure is the bare reason, with no JSON around it.
    EXPECT_EQ(first.payload, (std::vector<std::uint8_t>{'r', 'e', 'f', 'u', 's', 'e', 'd'}));
    EXPECT_EQ(second.kind, json_answer);
    EXPECT_EQ(second.payload, (std::vector<std::uint8_t>{'[', '2', ']'}));
    // A short byte answer travels inside the message itself.
    EXPECT_EQ(third.kind, inline_bytes);
    EXPECT_EQ(third.payload, (std::vector<std::uint8_t>{1, 2, 3}));

    // The call's byte arrays come from its files, in order.
    const auto files = files_of({memory_file({7, 8}), memory_file({9})});
    v.call(R"({"$attached":0})", files.get());
    ASSERT_EQ(v.calls.size(), 4u);
    // The text refers only to index 0, yet both arrays arrive: what is attached follows the files
    // sent, not the references in the text.
    EXPECT_EQ(v.calls[3].attached, (bridge::attached_bytes{{7, 8}, {9}}));

    // More files than a call carries: refused with the reason, and the host never sees it.
    std::vector<int> many;
    // The <= makes one file more than max_attached_files.
    for (guint i = 0; i <= max_attached_files; ++i) many.push_back(memory_file({1}));
    const auto too_many = files_of(many);
    // The message is still ours, so on_message returns true; the refusal goes back as its answer.
    EXPECT_TRUE(v.call("{}", too_many.get()));
    EXPECT_EQ(v.calls.size(), 4u);
    // Index 4 counts messages sent, not calls that reached the host: the refused one has a slot in
    // v.answers and no entry in v.calls.
    const auto refused = v.answered(4);
    EXPECT_EQ(refused.kind, failure_answer);
    // rfind from position 0 can match only at the start, so this checks the prefix and leaves the
    // rest of the reason open.
    EXPECT_EQ(std::string(refused.payload.begin(), refused.payload.end()).rfind("invalid bridge message: ", 0), 0u);
}

TEST(LinuxWebView, LargeByteAnswersGoInSharedMemoryUntilTheWebProcessReleasesThem) {
    bound_view v;
    ASSERT_TRUE(v.bound);
    // Exactly the threshold size, which must already go in shared memory.
    std::vector<std::uint8_t> large(shared_bytes::smallest);
    // The pattern repeats every 251 bytes, which does not divide a page of 4096, so a block copied
    // from the wrong page would not compare equal.
    for (std::size_t i = 0; i < large.size(); ++i) large[i] = static_cast<std::uint8_t>(i % 251);
    const auto regions = shared_bytes::most_regions;
    // One call more than there are regions: with 4 regions, answers 0 to 3 would take one each and
    // answer 4 would find none free.
    for (std::size_t i = 0; i <= regions; ++i) v.call("{}");
    for (std::size_t i = 0; i <= regions; ++i) v.calls[i].answer(bridge::page_reply{bridge::page_reply::form::bytes, large});

    std::vector<guint> used;
    for (std::size_t i = 0; i < regions; ++i) {
        const auto shared = v.answered(i);
        EXPECT_EQ(shared.kind, shared_bytes_answer);
        EXPECT_EQ(shared.length, large.size());
        EXPECT_TRUE(shared.payload.empty());
        EXPECT_EQ(shared.shared, large);
        used.push_back(shared.region);
    }
    // Every region busy: inline, as a small answer goes.
    const auto inline_answer = v.answered(regions);
    EXPECT_EQ(inline_answer.kind, inline_bytes);
    EXPECT_EQ(inline_answer.payload, large);

    // A region released is used again; the web process gone, all of them are.
    EXPECT_TRUE(v.send(released_message, g_variant_new_uint32(used[1])));
    v.call("{}");
    v.calls.back().answer(bridge::page_reply{bridge::page_reply::form::bytes, large});
    // The release message took a slot in v.answers but made no entry in v.calls, so the two no
    // longer share indexes and are counted from their ends from here on.
    const auto again = v.answered(v.answers.size() - 1);
    EXPECT_EQ(again.kind, shared_bytes_answer);
    // The other regions are still held, so only the one just released can be used.
    EXPECT_EQ(again.region, used[1]);
    // With the web process gone, nobody is left to send releases, so this event has to free the
    // regions; otherwise the answers below would come inline.
    v.events().on_process_gone();
    for (std::size_t i = 0; i < regions; ++i) v.call("{}");
    const std::size_t from = v.answers.size() - regions;
    for (std::size_t i = 0; i < regions; ++i)
        v.calls[v.calls.size() - regions + i].answer(bridge::page_reply{bridge::page_reply::form::bytes, large});
    for (std::size_t i = 0; i < regions; ++i) EXPECT_EQ(v.answered(from + i).kind, shared_bytes_answer);
}

TEST(LinuxWebView, KeepsTheViewAndItsFramesOnTheAppOrigin) {
    bound_view v;
    ASSERT_TRUE(v.bound);
    struct navigation_case {
        navigation_request request;
        bool allowed;
    };
    const navigation_case cases[] = {
        {{app + "/index.html"}, true},
        {{"about:blank"}, true},
        {{std::nullopt}, false},
        {{"https://example.com/"}, false},
        {{"file:///etc/passwd"}, false},
        {{"tavrin://localhost.evil/"}, false},
        // The app's own links followed as a browser's "new tab" go nowhere.
        {{app + "/#/feed", true, GDK_BUTTON_PRIMARY, 0}, true},
        {{app + "/#/feed", true, GDK_BUTTON_MIDDLE, 0}, false},
        {{app + "/#/feed", true, GDK_BUTTON_PRIMARY, GDK_CONTROL_MASK}, false},
        {{app + "/#/feed", true, GDK_BUTTON_PRIMARY, GDK_SHIFT_MASK}, false},
        {{app + "/#/feed", false, GDK_BUTTON_MIDDLE, GDK_CONTROL_MASK}, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(v.events().allows(c.request), c.allowed) << c.request.uri.value_or("(none)") << " button "
                                                           << c.request.mouse_button << " modifiers " << c.request.modifiers;
}

TEST(LinuxWebView, SendsNewWindowsToTheBrowserAndNeverOpensOne) {
    bound_view v;
    ASSERT_TRUE(v.bound);
    for (const auto& uri : {std::optional<std::string>("https://example.com/doc.pdf"), std::optional<std::string>("file:///etc/passwd"),
                            std::optional<std::string>("javascript:alert(1)"), std::optional<std::string>(app + "/#/feed"),
                            std::optional<std::string>()})
        v.events().on_new_window(uri);
    // Of the five addresses only the https one is handed on; the file, the script, the app's own
    // page and the missing address open nothing.
    EXPECT_EQ(v.opened, std::vector<std::string>{"https://example.com/doc.pdf"});
}

TEST(LinuxWebView, ChannelMessagesGoToTheDocumentThatCalled) {
    bound_view v;
    ASSERT_TRUE(v.bound);
    // The view's own emit reaches the engine at once, so no main loop run is needed before the
    // check.
    v.bound->emit(7, nlohmann::json{{"a", 1}});
    ASSERT_EQ(v.engine->page_calls.size(), 1u);
    // The body is the bridge's fixed function; the message goes in beside it as an argument, in
    // compact JSON.
    EXPECT_EQ(v.engine->page_calls[0].body, bridge::delivery_function());
    EXPECT_EQ(v.engine->page_calls[0].channel, 7);
    EXPECT_EQ(v.engine->page_calls[0].text, R"({"a":1})");

    // A call's own channel goes on the UI thread, into its document only.
    v.call("{}");
    v.calls[0].emit(9, nlohmann::json{{"b", 2}});
    // A call's sender may be used off the UI thread, so its message is posted to the main context
    // and reaches the page only when that runs.
    run_ui_work();
    ASSERT_EQ(v.engine->page_calls.size(), 2u);
    EXPECT_EQ(v.engine->page_calls[1].channel, 9);
    EXPECT_EQ(v.engine->page_calls[1].text, R"({"b":2})");
    // The commit replaces the document that made call 0, so both messages sent on its channel
    // below must be dropped.
    v.events().on_committed();
    EXPECT_EQ(v.new_documents, 1);
    v.calls[0].emit(9, nlohmann::json{{"b", 3}});
    // From another thread (an HTTP worker's), the same.
    std::thread([emit = v.calls[0].emit] { emit(9, nlohmann::json{{"b", 4}}); }).join();
    // The thread has been joined, so whatever it posted is queued by now; the count staying at 2
    // means dropped, not late.
    run_ui_work();
    EXPECT_EQ(v.engine->page_calls.size(), 2u);

    // Without a view, and once the view is gone, nowhere to go.
    v.call("{}");
    v.engine->view = false;
    v.bound->emit(7, nlohmann::json{{"a", 2}});
    v.calls[1].emit(9, nlohmann::json{{"b", 5}});
    run_ui_work();
    v.engine->view = true;
    // A sender can outlive the view, as one held by a worker would. Using it after the reset must
    // do nothing, and the shared state still lets the test count page calls.
    auto emit = v.calls[1].emit;
    v.bound.reset();
    emit(9, nlohmann::json{{"b", 6}});
    run_ui_work();
    EXPECT_EQ(v.engine->page_calls.size(), 2u);
}

TEST(LinuxWebView, TakesDroppedFilesAndLeavesOtherDropsToThePage) {
    bound_view v;
    ASSERT_TRUE(v.bound);
    EXPECT_TRUE(v.events().on_drop({"file:///home/u/bail%20%C3%A9.pdf", "https://example.com/x", "file:///home/u/plan.png"}, 40, 25));
    ASSERT_EQ(v.drops.size(), 1u);
    // One file is enough for the host to take the whole drop; the link among them is left out. The
    // paths are percent-decoded, %20 to a space and %C3%A9 to the UTF-8 é.
    EXPECT_EQ(v.drops[0].paths, (std::vector<std::string>{"/home/u/bail é.pdf", "/home/u/plan.png"}));
    EXPECT_EQ(v.drops[0].x, 40);
    EXPECT_EQ(v.drops[0].y, 25);
    // A link or a text dragged in is the page's.
    EXPECT_FALSE(v.events().on_drop({"https://example.com/x"}, 1, 1));
    EXPECT_FALSE(v.events().on_drop({}, 1, 1));
    EXPECT_EQ(v.drops.size(), 1u);
    EXPECT_TRUE(v.calls.empty());
}

TEST(LinuxWebView, ClosesTheWindowWhenThePageAsks) {
    bound_view v;
    ASSERT_TRUE(v.bound);
    v.events().on_process_gone();  // a web process gone is no reason to close
    EXPECT_EQ(v.closed, 0);
    v.events().on_close();
    EXPECT_EQ(v.closed, 1);
}

// "Imprimer": the engine's print dialog, answered when it ends; without a view there is
// nothing to print, and the page hears it at once.
TEST(LinuxWebView, PrintsThroughTheEngineWhileThereIsAView) {
    bound_view v;
    ASSERT_TRUE(v.bound);
    int answers = 0;
    // Starts as a failure, so the success seen later can only have come from the callback.
    result<void> printed = fail("not yet");
    v.bound->print([&](result<void> r) {
        ++answers;
        printed = std::move(r);
    });
    ASSERT_EQ(v.engine->prints.size(), 1u);
    // The engine has the request but has not ended it, so the page must not have been answered
    // yet.
    EXPECT_EQ(answers, 0);
    // An empty result is a success: the dialog has ended well.
    v.engine->prints[0]({});
    EXPECT_EQ(answers, 1);
    EXPECT_TRUE(printed);

    v.engine->view = false;
    v.bound->print([&](result<void> r) {
        ++answers;
        printed = std::move(r);
    });
    // Still the one request from before: without a view the engine is not asked, and the callback
    // has already run when print() returns.
    EXPECT_EQ(v.engine->prints.size(), 1u);
    ASSERT_EQ(answers, 2);
    ASSERT_FALSE(printed);
    EXPECT_EQ(printed.message(), "the page is not shown");
}

}  // namespace
}  // namespace tavrin::platform
