/*
 * Drives a bound web view with fake WebView2 objects in place of a running browser. The tests
 * build a bound_view, raise events by calling Invoke on the handlers the view registered with the
 * fake, and read the outcome from what the fake or the host callbacks recorded. A page message
 * carries a document token and a sequence number; answers repeat both, which is how a reply is
 * followed back to its call. Handlers are called directly, so no message loop runs and the checks
 * can follow at once.
 */
#include "platform/windows.webview.hpp"

#include <gtest/gtest.h>

#include <memory>

#include "bridge/page_script.hpp"
#include "config/app_config.hpp"
#include "platform/windows.print.hpp"
#include "webview2_fakes.hpp"

namespace tavrin::platform {
namespace {

const std::wstring app = L"http://tavrin.localhost";
// The document token that the envelopes carry and that posted lines are expected to begin with.
const std::string token = "00112233445566778899aabbccddeeff";

// The call is spliced unescaped into a JSON string, so its quotes must come already escaped:
// {\"id\":1} here reaches the host as {"id":1}. Widening goes char by char, which holds for ASCII
// only.
std::wstring envelope(std::uint64_t seq, const std::string& call = R"({\"id\":1,\"cmd\":\"c\",\"args\":{}})") {
    const std::string text = R"({"doc":")" + token + R"(","seq":)" + std::to_string(seq) + R"(,"call":")" + call + "\"}";
    return std::wstring(text.begin(), text.end());
}

// Widens char by char, so the text must be ASCII.
std::wstring line(const std::string& text) { return std::wstring(text.begin(), text.end()); }

// A bound view on fakes, with a host that records what reaches it.
struct bound_view {
    // The answer and the sender are kept with the call, so a test can answer later, out of order,
    // or after the document has gone.
    struct call {
        std::string message;
        bridge::caller from;
        bridge::page_answer answer;
        bridge::channel_sender emit;
    };
    com::ptr<fakes::view> view = fakes::make<fakes::view>();
    com::ptr<fakes::environment> environment = fakes::make<fakes::environment>();
    std::vector<call> calls;
    std::vector<std::string> opened;
    struct drop {
        std::vector<std::string> paths;
        int x, y;
    };
    std::vector<drop> drops;
    int new_documents = 0, closed = 0;
    page_host host;
    // Declared last and so destroyed first, while the fakes and the records its callbacks write to
    // still exist.
    std::unique_ptr<web_view> bound;

    // The host callbacks capture this, so a bound_view must stay where it was built. A failed
    // attach leaves bound null, which the tests check before going on.
    bound_view() {
        // Compares whole paths, so a query or fragment left on the path would end in the failure.
        // The page has a content security policy and the stylesheet none, which covers both forms
        // of the headers.
        host.serve = [](std::string_view path) -> result<bundle::response> {
            if (path == "/index.html" || path == "/") return bundle::response{{'<', 'p', '>'}, "text/html", "default-src 'self'"};
            if (path == "/assets/app.css") return bundle::response{{'p', '{', '}'}, "text/css", std::nullopt};
            return fail("asset not found: " + std::string(path));
        };
        host.page_scripts = {"/* link interceptor */"};
        host.on_message = [this](std::string_view message, bridge::attached_bytes, const bridge::caller& from,
                                 bridge::page_answer answer, bridge::channel_sender emit) {
            // The message is copied because a string_view owns nothing and the record outlives the
            // callback.
            calls.push_back({std::string(message), from, std::move(answer), std::move(emit)});
        };
        host.on_new_document = [this] { ++new_documents; };
        host.open_external = [this](const std::string& url) { opened.push_back(url); };
        host.on_file_drop = [this](const std::vector<std::string>& paths, int x, int y) { drops.push_back({paths, x, y}); };
        auto made = web_view::attach(host,
                                     {com::ptr<ICoreWebView2Environment>::share(environment.get()),
                                      com::ptr<ICoreWebView2>::share(view.get())},
                                     [this] { ++closed; });
        if (made) bound = std::move(*made);
    }

    // Raises WebMessageReceived as if the page at `source` had posted. With is_string false the
    // message has no text form; `objects` are those posted along with it, such as dropped files.
    void send(const std::wstring& source, const std::wstring& text, bool is_string = true,
              std::vector<com::ptr<IUnknown>> objects = {}) {
        auto args = fakes::make<fakes::message_args>(source, text, is_string);
        args->additional = std::move(objects);
        view->on_WebMessageReceived->Invoke(view.get(), args.get());
    }
    // Gives back the response the handler set, or null when it left the request alone.
    com::ptr<fakes::response> request(const std::wstring& uri) {
        auto args = fakes::make<fakes::resource_args>(uri);
        view->on_WebResourceRequested->Invoke(view.get(), args.get());
        return args->answered;
    }
    // Raises ContentLoading, the sign that another document has replaced the one whose calls are
    // pending.
    void new_document() {
        auto args = fakes::make<fakes::content_loading_args>();
        view->on_ContentLoading->Invoke(view.get(), args.get());
    }
};

TEST(WindowsWebView, SetsUpTheViewThenOpensTheStartPage) {
    bound_view v;
    ASSERT_TRUE(v.bound);
    auto& settings = v.view->the_settings->values;
    EXPECT_EQ(settings["AreDevToolsEnabled"], FALSE);
    EXPECT_EQ(settings["AreHostObjectsAllowed"], FALSE);
    EXPECT_EQ(settings["IsZoomControlEnabled"], FALSE);
    EXPECT_EQ(settings["IsStatusBarEnabled"], FALSE);
    EXPECT_EQ(settings["IsWebMessageEnabled"], TRUE);
    // The whole list is compared, so a second, wider filter would fail the test as well.
    EXPECT_EQ(v.view->filters, std::vector<std::wstring>{app + L"/*"});
    // The prelude first, then the bridge over it, then the host's scripts.
    ASSERT_EQ(v.view->scripts.size(), 3u);
    // The prelude is known only by its mention of chrome.webview; the other two scripts are
    // compared in full.
    EXPECT_NE(v.view->scripts[0].find(L"chrome.webview"), std::wstring::npos);
    const std::string_view bridge_script = bridge::page_script();
    EXPECT_EQ(v.view->scripts[1], std::wstring(bridge_script.begin(), bridge_script.end()));
    EXPECT_EQ(v.view->scripts[2], L"/* link interceptor */");
    EXPECT_EQ(v.view->navigations, std::vector<std::wstring>{app + L"/index.html"});
    // Frames' own events are never listened to: only the top document reaches the bridge.
    for (const auto& event : v.view->subscribed) EXPECT_NE(event, "FrameCreated");
}

TEST(WindowsWebView, ServesTheBundleWithTheLinuxHeadersAndAnswersUnknownAssetsWithTheReason) {
    bound_view v;
    ASSERT_TRUE(v.bound);
    // The query and fragment must be gone before the lookup: the host is to be asked for
    // /index.html, not /index.html?x=1#top.
    const auto page = v.request(app + L"/index.html?x=1#top");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    // Header lines are joined by CRLF with none after the last. The stylesheet below has no
    // policy, so its single line has no CRLF at all.
    EXPECT_EQ(page->headers, L"Content-Type: text/html\r\nContent-Security-Policy: default-src 'self'");
    EXPECT_EQ(page->body, "<p>");

    const auto style = v.request(app + L"/assets/app.css");
    ASSERT_TRUE(style);
    EXPECT_EQ(style->headers, L"Content-Type: text/css");

    const auto missing = v.request(app + L"/nothing");
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->status, 404);
    EXPECT_EQ(missing->body, "asset not found: /nothing");

    // This host starts with the very characters of the app origin, so a plain prefix comparison
    // would let it through. No response is set for it, not even a 404.
    EXPECT_FALSE(v.request(L"http://tavrin.localhost.evil/index.html"));
}

TEST(WindowsWebView, TakesCallsOnlyFromTheAppOriginAndAsText) {
    bound_view v;
    ASSERT_TRUE(v.bound);
    // Four messages to refuse: another origin, a host that merely begins like the app's, a message
    // that is not a string, and a lone surrogate.
    v.send(L"https://evil.example/", envelope(1));
    v.send(L"http://tavrin.localhost.evil/", envelope(2));
    v.send(app + L"/index.html", envelope(3), false);
    v.send(app + L"/index.html", L"\xd800");  // no UTF-8 form: refused, not patched
    EXPECT_TRUE(v.calls.empty());
    // Refusal is silent: nothing is posted back, not even an error.
    EXPECT_TRUE(v.view->posted.empty());

    // Another path on the same origin is accepted, so the origin decides and not the page. A first
    // accepted sequence number of 4 is fine too.
    v.send(app + L"/feed", envelope(4));
    ASSERT_EQ(v.calls.size(), 1u);
    EXPECT_EQ(v.calls[0].message, R"({"id":1,"cmd":"c","args":{}})");
    // Who called comes from the runtime's event, never from the message.
    EXPECT_EQ(v.calls[0].from.origin, "http://tavrin.localhost");
    // The caller gets the full URL here, while its origin above is cut off before the path.
    EXPECT_EQ(v.calls[0].from.page_url, "http://tavrin.localhost/feed");
    EXPECT_EQ(v.calls[0].from.window_label, "main");
}

TEST(WindowsWebView, AnswersReachTheirOwnCallInTheDocumentThatMadeIt) {
    bound_view v;
    ASSERT_TRUE(v.bound);
    v.send(app + L"/index.html", envelope(1));
    v.send(app + L"/index.html", envelope(2));
    ASSERT_EQ(v.calls.size(), 2u);
    // Answered in reverse order to show that the sequence number, not the order, ties an answer to
    // its call. A posted line reads token, a, sequence number, kind, body; kind 1 is JSON and kind
    // 0 a failure's text.
    v.calls[1].answer(bridge::page_reply{bridge::page_reply::form::json, {'[', '2', ']'}});
    v.calls[0].answer(fail("refused"));
    EXPECT_EQ(v.view->posted, (std::vector<std::wstring>{line(token + " a 2 1 [2]"), line(token + " a 1 0 refused")}));

    // Bytes travel as Base64 (kind 2).
    v.send(app + L"/index.html", envelope(3));
    // The bytes 01 02 03 split into the six-bit groups 0, 16, 8 and 3, which Base64 writes as A,
    // Q, I, D.
    v.calls[2].answer(bridge::page_reply{bridge::page_reply::form::bytes, {1, 2, 3}});
    EXPECT_EQ(v.view->posted.back(), line(token + " a 3 2 AQID"));

    // A call the envelope breaks is answered with the reason when it can be.
    v.send(app + L"/index.html", line(R"({"doc":")" + token + R"(","seq":9})"));
    EXPECT_EQ(v.view->posted.back(), line(token + " a 9 0 invalid bridge message: no call"));

    // Once another document loads, or the view has left the app origin, the old calls get nothing.
    v.send(app + L"/index.html", envelope(4));
    v.send(app + L"/index.html", envelope(5));
    const auto posted = v.view->posted.size();
    v.new_document();
    EXPECT_EQ(v.new_documents, 1);
    // This is sequence number 4: the broken message numbered 9 never reached the host, so it takes
    // no place in calls.
    v.calls[3].answer(bridge::page_reply{bridge::page_reply::form::json, {'1'}});
    v.send(app + L"/index.html", envelope(6));
    // No document has loaded since call 6, so only the view's current source can hold this answer
    // back. It must be read when the answer is sent, not when the call came in.
    v.view->source = L"https://evil.example/";
    v.calls[5].answer(bridge::page_reply{bridge::page_reply::form::json, {'1'}});
    EXPECT_EQ(v.view->posted.size(), posted);
}

TEST(WindowsWebView, KeepsTheViewAndItsFramesOnTheAppOrigin) {
    bound_view v;
    ASSERT_TRUE(v.bound);
    struct navigation_case {
        std::wstring uri;
        BOOL cancelled;
    };
    // about:blank is let through although it is not on the app origin. The last address shares the
    // origin's opening characters and must still be cancelled.
    const navigation_case cases[] = {
        {app + L"/index.html", FALSE},
        {L"about:blank", FALSE},
        {L"https://example.com/", TRUE},
        {L"file:///C:/Windows/win.ini", TRUE},
        {L"http://tavrin.localhost.evil/", TRUE},
    };
    for (const auto& c : cases) {
        // The top document and the frames have handlers of the same type, so each address is put
        // to both and must get the same verdict.
        for (auto* handler : {v.view->on_NavigationStarting.get(), v.view->on_FrameNavigationStarting.get()}) {
            auto args = fakes::make<fakes::navigation_args>(c.uri);
            handler->Invoke(v.view.get(), args.get());
            EXPECT_EQ(args->cancelled, c.cancelled);
        }
    }
}

TEST(WindowsWebView, SendsNewWindowsToTheBrowserAndNeverOpensOne) {
    bound_view v;
    ASSERT_TRUE(v.bound);
    // A middle click or a Ctrl+click on one of the app's own links asks for a new window too.
    for (const auto& uri : {std::wstring(L"https://example.com/doc.pdf"), std::wstring(L"file:///C:/secret.txt"),
                                   std::wstring(L"javascript:alert(1)"), app + L"/#/feed"}) {
        auto args = fakes::make<fakes::new_window_args>(uri);
        v.view->on_NewWindowRequested->Invoke(v.view.get(), args.get());
        // Handled in each case, including the addresses that go nowhere, as otherwise the runtime
        // would open a window of its own.
        EXPECT_EQ(args->handled, TRUE);
    }
    // Of the four, the https address alone is handed on; the file, the script and the app's own
    // link are dropped.
    EXPECT_EQ(v.opened, std::vector<std::string>{"https://example.com/doc.pdf"});
}

TEST(WindowsWebView, DeniesPermissionsAndDownloadsAndFollowsTheRuntimesEnds) {
    bound_view v;
    ASSERT_TRUE(v.bound);
    auto permission = fakes::make<fakes::permission_args>();
    v.view->on_PermissionRequested->Invoke(v.view.get(), permission.get());
    EXPECT_EQ(permission->state, COREWEBVIEW2_PERMISSION_STATE_DENY);
    // DownloadStarting comes from a later view interface than the basic events, so the test first
    // makes sure that a handler was registered at all.
    ASSERT_TRUE(v.view->on_DownloadStarting);
    auto download = fakes::make<fakes::download_args>();
    v.view->on_DownloadStarting->Invoke(v.view.get(), download.get());
    EXPECT_EQ(download->cancelled, TRUE);

    // A render process gone takes its calls with it.
    v.send(app + L"/index.html", envelope(1));
    auto failed = fakes::make<fakes::process_failed_args>(COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_EXITED);
    v.view->on_ProcessFailed->Invoke(v.view.get(), failed.get());
    v.calls[0].answer(bridge::page_reply{bridge::page_reply::form::json, {'1'}});
    EXPECT_TRUE(v.view->posted.empty());
    // Losing a render process drops the pending calls but leaves the window open; losing the
    // browser process, below, closes it.
    EXPECT_EQ(v.closed, 0);

    auto browser_gone = fakes::make<fakes::process_failed_args>(COREWEBVIEW2_PROCESS_FAILED_KIND_BROWSER_PROCESS_EXITED);
    v.view->on_ProcessFailed->Invoke(v.view.get(), browser_gone.get());
    EXPECT_EQ(v.closed, 1);
    // The args are null, so the handler must not read them. It runs the same closing callback as
    // the loss of the browser process, which takes the count to 2.
    v.view->on_WindowCloseRequested->Invoke(v.view.get(), nullptr);
    EXPECT_EQ(v.closed, 2);
}

TEST(WindowsWebView, LargeByteAnswersGoInASharedBufferOfTheirOwn) {
    bound_view v;
    ASSERT_TRUE(v.bound);
    v.send(app + L"/index.html", envelope(1));
    v.send(app + L"/index.html", envelope(2));
    // Exactly the threshold, 65536 bytes as the length below shows, which already goes by shared
    // buffer; one byte less still goes inline.
    std::vector<std::uint8_t> large(shared_answer_from);
    // The pattern repeats every 251 bytes rather than 256, so a block copied to the wrong place
    // would show: byte 256 is 5, not 0.
    for (std::size_t i = 0; i < large.size(); ++i) large[i] = static_cast<std::uint8_t>(i % 251);
    v.calls[0].answer(bridge::page_reply{bridge::page_reply::form::bytes, large});
    // Below the threshold, inline as before.
    v.calls[1].answer(bridge::page_reply{bridge::page_reply::form::bytes, std::vector<std::uint8_t>(shared_answer_from - 1, 7)});

    ASSERT_EQ(v.view->shared_posts.size(), 1u);
    const auto& post = v.view->shared_posts[0];
    EXPECT_EQ(post.bytes, large);
    EXPECT_EQ(post.access, COREWEBVIEW2_SHARED_BUFFER_ACCESS_READ_ONLY);
    // The token and sequence number travel beside the buffer, as the bytes alone could not say
    // which call they answer.
    EXPECT_EQ(post.about, line(R"({"doc":")" + token + R"(","length":65536,"seq":1})"));
    // The host's side is closed once posted; the page releases its own.
    ASSERT_EQ(v.environment->buffers.size(), 1u);
    EXPECT_TRUE(v.environment->buffers[0]->closed);
    ASSERT_EQ(v.view->posted.size(), 1u);
    // Three bytes of 7 make the Base64 group BwcH, so the start of the line is enough to tell the
    // inline form.
    EXPECT_TRUE(v.view->posted[0].starts_with(line(token + " a 2 2 BwcH")));

    // Not into a later document.
    v.send(app + L"/index.html", envelope(3));
    v.new_document();
    v.calls[2].answer(bridge::page_reply{bridge::page_reply::form::bytes, large});
    EXPECT_EQ(v.view->shared_posts.size(), 1u);
}

TEST(WindowsWebView, TakesDroppedPathsFromTheRuntimesFileObjectsOnly) {
    bound_view v;
    ASSERT_TRUE(v.bound);
    // A drop names only the document and the position, with no sequence number: it expects no
    // answer.
    const auto drop = line(R"({"doc":")" + token + R"(","drop":{"x":40,"y":25}})");
    // Hands each object over as a bare IUnknown, so the view has to ask it whether it is a file.
    auto as_unknown = [](auto object) { return com::ptr<IUnknown>::share(object.get()); };
    // The settings object in the middle is not a file: it must be passed over without losing the
    // file after it or changing the order.
    v.send(app + L"/index.html", drop,
           true, {as_unknown(fakes::make<fakes::file>(L"C:\\Docs\\bail é.pdf")), as_unknown(fakes::make<fakes::settings>()),
                  as_unknown(fakes::make<fakes::file>(L"C:\\Docs\\plan.png"))});
    ASSERT_EQ(v.drops.size(), 1u);
    EXPECT_EQ(v.drops[0].paths, (std::vector<std::string>{"C:\\Docs\\bail é.pdf", "C:\\Docs\\plan.png"}));
    EXPECT_EQ(v.drops[0].x, 40);
    EXPECT_EQ(v.drops[0].y, 25);

    // No file objects, or another origin: nothing dropped; paths in the text are never read.
    v.send(app + L"/index.html", line(R"({"doc":")" + token + R"(","drop":{"x":1,"y":1},"paths":["C:\\x"]})"));
    v.send(app + L"/index.html", drop);
    v.send(L"https://evil.example/", drop, true, {as_unknown(fakes::make<fakes::file>(L"C:\\x"))});
    EXPECT_EQ(v.drops.size(), 1u);
    // A drop goes to on_file_drop alone and never turns up as a bridge call, whether it was taken
    // or refused.
    EXPECT_TRUE(v.calls.empty());
}

TEST(WindowsWebView, ChannelMessagesGoToTheCurrentDocumentWithItsToken) {
    bound_view v;
    ASSERT_TRUE(v.bound);
    v.bound->emit(1, nlohmann::json{{"a", 1}});  // no document has called yet: nowhere to go
    EXPECT_TRUE(v.view->posted.empty());
    // The first call tells the view the document's token. From then on a channel message can be
    // posted as token, c, channel id and JSON.
    v.send(app + L"/index.html", envelope(1));
    v.bound->emit(7, nlohmann::json{{"a", 1}});
    EXPECT_EQ(v.view->posted, std::vector<std::wstring>{line(token + R"( c 7 {"a":1})")});
    v.new_document();
    // The old token went with the old document, and the new one has not called yet, so this
    // message is dropped.
    v.bound->emit(7, nlohmann::json{{"a", 2}});
    EXPECT_EQ(v.view->posted.size(), 1u);
}

// "Imprimer": the browser's print dialog, answered as soon as it is shown; a runtime too old
// to have one, or one refusing to show it, is a failure the page hears.
TEST(WindowsWebView, PrintsThroughTheBrowsersPrintDialog) {
    struct outcome {
        bool called = false;
        result<void> printed;
    };
    auto print = [](bound_view& v) {
        // Shared with the callback, which may hold it after this lambda has returned.
        auto heard = std::make_shared<outcome>();
        v.bound->print([heard](result<void> r) {
            EXPECT_FALSE(heard->called) << "answered twice";
            heard->called = true;
            heard->printed = std::move(r);
        });
        return heard;
    };
    bound_view v;
    ASSERT_TRUE(v.bound);
    const auto shown = print(v);
    ASSERT_TRUE(shown->called);
    EXPECT_TRUE(shown->printed) << shown->printed.message();
    EXPECT_EQ(v.view->print_dialogs, std::vector<COREWEBVIEW2_PRINT_DIALOG_KIND>{COREWEBVIEW2_PRINT_DIALOG_KIND_BROWSER});

    // Makes the fake refuse the dialog. E_ACCESSDENIED is 0x80070005, the code expected in the
    // message.
    v.view->print_dialog_answer = E_ACCESSDENIED;
    const auto refused = print(v);
    ASSERT_TRUE(refused->called);
    ASSERT_FALSE(refused->printed);
    EXPECT_EQ(refused->printed.message(), "the print dialog could not be shown (0x80070005)");

    v.view->printing = false;
    const auto old = print(v);
    ASSERT_TRUE(old->called);
    ASSERT_FALSE(old->printed);
    EXPECT_EQ(old->printed.message(), "this WebView2 runtime has no print dialog: it must be updated to print");
    // Two requests, the one shown and the one refused; in the third case the runtime was not asked
    // at all.
    EXPECT_EQ(v.view->print_dialogs.size(), 2u);
}

// The end-to-end build's printing to a file: the answer waits for the runtime's.
TEST(WindowsWebView, PrintsToAPdfFileAndAnswersWhenTheRuntimeHasWrittenIt) {
    struct row {
        HRESULT hr;
        BOOL written;
        std::string failure;  // empty: printed
    };
    // The HRESULT and the flag are separate reports: S_OK with FALSE means the operation ended
    // properly but left no file. E_ABORT is 0x80004004.
    for (const auto& [hr, written, failure] : std::vector<row>{{S_OK, TRUE, ""},
                                                              {S_OK, FALSE, "printing failed: the PDF file could not be written"},
                                                              {E_ABORT, FALSE, "printing failed (0x80004004)"}}) {
        bound_view v;
        ASSERT_TRUE(v.bound);
        int answers = 0;
        result<void> printed;
        print_to_pdf(com::ptr<ICoreWebView2>::share(v.view.get()), com::ptr<ICoreWebView2Environment>::share(v.environment.get()),
                     L"C:\\out\\bail.pdf", [&](result<void> r) {
                         ++answers;
                         printed = std::move(r);
                     });
        EXPECT_EQ(v.view->pdf_files, std::vector<std::wstring>{L"C:\\out\\bail.pdf"});
        ASSERT_TRUE(v.view->on_pdf_printed);
        // Starting the print must not answer by itself; only the runtime's completion, invoked
        // below, does so.
        EXPECT_EQ(answers, 0);
        v.view->on_pdf_printed->Invoke(hr, written);
        ASSERT_EQ(answers, 1);
        EXPECT_EQ(printed ? "" : printed.message(), failure);
        EXPECT_TRUE(v.view->print_dialogs.empty());
    }
}

}  // namespace
}  // namespace tavrin::platform
