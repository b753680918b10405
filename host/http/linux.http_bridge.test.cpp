/*
 * Drives the bridge's commands against a loopback server and checks what the server received, what
 * the page is answered and what the bridge still holds afterwards. The suite shares one server,
 * while each test gets its own engine, bridge and scratch folder, and runs once for each way of
 * driving the engine. Most tests go through fetch, then send, then reads of the body until its end
 * flag; the echo path returns the request as JSON, which is how outgoing headers and bodies are
 * seen. Tests that need a call to stay unanswered use /hang and collect the answer through a
 * promise. Tear-down order matters: bridge, engine, then the thread that iterates the engine's
 * context.
 */
#include "http/http_bridge.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <glib.h>

#include <filesystem>
#include <future>
#include <mutex>
#include <thread>

#include "core/base64.hpp"
#include "http/data_url.hpp"
#include "http/io_loop.hpp"
#include "http/request_rules.hpp"
#include "http/transfer.hpp"
#include "http/testing/bridge_client.hpp"
#include "http/testing/test_server.hpp"

namespace tavrin::http {
namespace {

using namespace testing;
namespace fs = std::filesystem;

// The bound the streaming test holds the bridge's buffer to, and the unit from which the
// interleaving test builds bodies that need several pieces.
constexpr std::size_t chunk_cap = body_chunk_limit;

// A loopback port that never sees the bridge, listening (connections queue up) or not
// (connections are refused).
class local_port {
  public:
    // sin_port stays 0, so the kernel picks a free port at bind(); getsockname() then reads back
    // which one it was. Tests can run side by side without agreeing on numbers.
    explicit local_port(bool listening) {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        bind(fd_, reinterpret_cast<sockaddr*>(&addr), len);
        if (listening) listen(fd_, 8);
        getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
        port = ntohs(addr.sin_port);
        // Makes accept() in was_connected() return at once; in a passing test no connection is
        // pending and a blocking accept would hang.
        fcntl(fd_, F_SETFL, O_NONBLOCK);
    }
    ~local_port() { close(fd_); }
    // The kernel completes a connection into the listen queue without an accept(), so even a peer
    // that connected and sent nothing is found here. Each call takes one connection off the queue,
    // and a port that is not listening answers false.
    [[nodiscard]] bool was_connected() const {
        const int peer = accept(fd_, nullptr, nullptr);
        if (peer >= 0) close(peer);
        return peer >= 0;
    }
    [[nodiscard]] std::string origin() const { return "http://127.0.0.1:" + std::to_string(port); }
    int port = 0;

  private:
    int fd_ = -1;
};

// Values of a header as the server received it.
std::vector<std::string> received(const response& r, std::string_view name) {
    // The echo lists headers as pairs of name and value, in the order they arrived. A header sent
    // twice gives two values and an absent one gives an empty list, so a comparison with a whole
    // vector also catches duplicates.
    std::vector<std::string> values;
    const auto echo = json::parse(r.text());
    for (const auto& h : echo["headers"])
        if (same_name(h[0].get<std::string>(), name)) values.push_back(h[1].get<std::string>());
    return values;
}

// fetch answers the bare number and fetch_send an object with "rid"; this takes either. The answer
// must be a success, since it is dereferenced unchecked.
std::uint64_t rid_of(const result<json>& answer) { return answer->is_object() ? (*answer)["rid"].get<std::uint64_t>() : answer->get<std::uint64_t>(); }

// The two ways the engine runs: a thread of its own, or the sources of a GLib main context
// (as on the program's UI thread), here one a thread of the test iterates.
enum class engine_kind { own_thread, main_context };

// Iterates a private GLib context on a thread of its own, standing in for the UI thread. The
// engine's sources are attached to that context, so this object has to outlive the engine.
class context_thread {
  public:
    context_thread() : context_(g_main_context_new()), loop_(g_main_loop_new(context_, FALSE)) {
        // The constructor returns once the loop is running. A g_main_loop_quit() that came before
        // g_main_loop_run() would be lost, and the join in the destructor would then wait forever.
        thread_ = std::thread([this] { g_main_loop_run(loop_); });
        while (!g_main_loop_is_running(loop_)) std::this_thread::yield();
    }
    ~context_thread() {
        // Quit, join, then unref: the thread uses both the loop and its context until it has been
        // joined.
        g_main_loop_quit(loop_);
        thread_.join();
        g_main_loop_unref(loop_);
        g_main_context_unref(context_);
    }
    context_thread(const context_thread&) = delete;
    context_thread& operator=(const context_thread&) = delete;
    [[nodiscard]] GMainContext* context() const { return context_; }

  private:
    GMainContext* context_;
    GMainLoop* loop_;
    std::thread thread_;
};

// The parameter selects the engine. Members are created in the order folder, context thread,
// engine, bridge, and released in the reverse order by TearDown().
class HttpBridge : public ::testing::TestWithParam<engine_kind> {
  protected:
    static void SetUpTestSuite() { server = new test_server(); }
    static void TearDownTestSuite() { delete server; }

    void SetUp() override {
        // A parameterised test's name contains a slash, as in "Redirects/OwnThread". Replaced by a
        // dash it stays one folder name, and the process id keeps parallel runs apart.
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::ranges::replace(name, '/', '-');
        dir = fs::temp_directory_path() / ("tavrin-http-" + std::to_string(getpid()) + "-" + name);
        // A run that was killed earlier may have left a folder under the same process id, and its
        // cookies would be sent by this test.
        fs::remove_all(dir);
        if (GetParam() == engine_kind::main_context) {
            ui = std::make_unique<context_thread>();
            auto made = io_loop::start_on_context(ui->context());
            if (!made) throw std::runtime_error(made.message());
            engine = std::move(*made);
        } else {
            auto made = io_loop::start();
            if (!made) throw std::runtime_error(made.message());
            engine = std::move(*made);
        }
        bridge = make_bridge();
    }
    void TearDown() override {
        // The bridge goes first, while its engine still runs, because its destructor fails waiting
        // calls and writes the cookie jar. The engine follows while its context is still iterated,
        // and the folder goes last, after the jar has been written into it.
        bridge.reset();
        engine.reset();
        ui.reset();
        fs::remove_all(dir);
    }

    // A bridge on the test's engine.
    [[nodiscard]] result<std::unique_ptr<http_bridge>> another_bridge(url_scope scope) const {
        // No ca_file is set, so this bridge suits plain HTTP tests with a scope of their own. It
        // shares the engine with the fixture's bridge, and the cookie file's path as well.
        http_bridge::options opts;
        opts.engine = engine;
        return http_bridge::create(std::move(scope), dir / ".cookies", opts);
    }

    // Both of the server's origins are allowed. With trust_test_ca false the system's authorities
    // apply, which do not know the server's certificate. Failure is thrown because gtest's ASSERT
    // macros need a function that returns void.
    std::unique_ptr<http_bridge> make_bridge(bool trust_test_ca = true, std::size_t budget = max_prepared_bytes) const {
        auto scope = url_scope::from_origins({server->http_origin(), server->https_origin()});
        http_bridge::options opts;
        if (trust_test_ca) opts.ca_file = sandbox_tls("ca.pem");
        opts.max_prepared_bytes = budget;
        opts.engine = engine;
        auto b = http_bridge::create(std::move(*scope), dir / ".cookies", opts);
        if (!b) throw std::runtime_error(b.message());
        return std::move(*b);
    }

    [[nodiscard]] std::string url(std::string_view path) const { return server->http_origin() + std::string(path); }

    static inline test_server* server = nullptr;
    fs::path dir;
    std::unique_ptr<context_thread> ui;
    std::shared_ptr<io_loop> engine;
    std::unique_ptr<http_bridge> bridge;
};

// Gives the two runs readable suffixes, so a failure shows at once whether it belongs to the
// thread engine or to the GLib one.
INSTANTIATE_TEST_SUITE_P(Engines, HttpBridge, ::testing::Values(engine_kind::own_thread, engine_kind::main_context),
                         [](const ::testing::TestParamInfo<engine_kind>& info) {
                             return info.param == engine_kind::own_thread ? "OwnThread" : "MainContext";
                         });

TEST_P(HttpBridge, RequestGoesOutAsGiven) {
    // X-A appears twice with X-B between: a map of names would merge the two, and grouping by name
    // would move them together. Both would change the order checked below.
    const json headers = json::array({{"X-A", "1"}, {"X-B", "2"}, {"X-A", "3"}});
    auto r = round_trip(*bridge, request("GET", url("/echo?q=1&r=2"), headers));
    ASSERT_TRUE(r.ok()) << r.message();
    const auto echo = json::parse(r->text());
    EXPECT_EQ(echo["path"], "/echo?q=1&r=2");
    // Just the X- headers are collected, with name and value joined ("X-A1"), so headers that the
    // bridge or libcurl add do not disturb the comparison.
    std::vector<std::string> order;
    for (const auto& h : echo["headers"])
        if (h[0].get<std::string>().starts_with("X-")) order.push_back(h[0].get<std::string>() + h[1].get<std::string>());
    EXPECT_EQ(order, (std::vector<std::string>{"X-A1", "X-B2", "X-A3"}));
    EXPECT_EQ(received(*r, "User-Agent"), std::vector<std::string>{std::string(default_user_agent)});
}

TEST_P(HttpBridge, OriginIsThePagesUnlessGivenEmpty) {
    // Three inputs: no Origin gives the page's own, an empty one removes the header, and a
    // lower-case "origin" replaces the default instead of adding a second, since names are
    // compared without regard to case.
    const struct {
        json headers;
        std::vector<std::string> sent;
    } cases[] = {
        {json::array(), {app_origin}},
        {json::array({{"Origin", ""}}), {}},
        {json::array({{"origin", "https://other.test"}}), {"https://other.test"}},
    };
    for (const auto& c : cases) {
        auto r = round_trip(*bridge, request("GET", url("/echo"), c.headers));
        ASSERT_TRUE(r.ok()) << r.message();
        EXPECT_EQ(received(*r, "Origin"), c.sent) << c.headers.dump();
    }
}

TEST_P(HttpBridge, BodiesAndTheirLength) {
    // A POST or PUT without data still announces a length of 0. The bytes 104 and 105 given as an
    // array must go out like the same two bytes given as base64, "aGk=", so both rows expect a
    // length of 2.
    const struct {
        const char* method;
        json data;
        const char* body_base64;
        std::vector<std::string> length;
    } cases[] = {
        {"POST", nullptr, "", {"0"}},
        {"PUT", nullptr, "", {"0"}},
        {"POST", {{"$bytes", "aGk="}}, "aGk=", {"2"}},
        {"PATCH", json::array({104, 105}), "aGk=", {"2"}},
    };
    for (const auto& c : cases) {
        auto r = round_trip(*bridge, request(c.method, url("/echo"), json::array(), c.data));
        ASSERT_TRUE(r.ok()) << r.message();
        const auto echo = json::parse(r->text());
        EXPECT_EQ(echo["method"], c.method);
        EXPECT_EQ(echo["body"], c.body_base64) << c.method;
        EXPECT_EQ(received(*r, "Content-Length"), c.length) << c.method << " " << c.data.dump();
        EXPECT_TRUE(received(*r, "Content-Type").empty()) << "no content type the page did not set";
    }
}

// Connected sockets of this process that a program it starts would inherit.
std::vector<int> inheritable_connections() {
    std::vector<int> found;
    // Looks at each open descriptor. getpeername() fails for files, pipes and listening sockets,
    // which drops them, and the family check drops local sockets such as a desktop session's.
    for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
        const int fd = std::stoi(entry.path().filename().string());
        sockaddr_storage peer{};
        socklen_t length = sizeof peer;
        if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &length) != 0) continue;
        if (peer.ss_family != AF_INET && peer.ss_family != AF_INET6) continue;
        if ((fcntl(fd, F_GETFD) & FD_CLOEXEC) == 0) found.push_back(fd);
    }
    return found;
}

// The connection the bridge keeps open after an answer is not handed to a restarted program.
TEST_P(HttpBridge, ConnectionsCloseOnExec) {
    // The answer is read to its end first, so that a connection kept for reuse is idle but still
    // open when the descriptors are examined.
    auto r = round_trip(*bridge, request("GET", url("/echo")));
    ASSERT_TRUE(r.ok()) << r.message();
    EXPECT_EQ(inheritable_connections(), std::vector<int>{});
}

// Bodies of requests not yet sent count against one budget over all handles; a request
// that would pass it is refused, and sending, cancelling or leaving the page gives back.
TEST_P(HttpBridge, PreparedBodiesShareOneBudget) {
    constexpr std::size_t mib = 1024 * 1024;
    bridge = make_bridge(true, 3 * mib);
    // Prepares a request without sending it, with a body of exactly `bytes` bytes either attached
    // as binary or written as a data URL. Both kinds draw on the same budget.
    const auto prepare = [&](std::size_t bytes, bool as_data_url = false) {
        json config = request("POST", url("/echo"), json::array());
        if (as_data_url) config = request("GET", "data:application/octet-stream;base64," + base64::encode(std::vector<std::uint8_t>(bytes, 'd')));
        else config["data"] = json::binary(std::vector<std::uint8_t>(bytes, 'x'));
        return call_as_is(*bridge, &http_bridge::fetch, {{"clientConfig", std::move(config)}});
    };
    const std::string refusal =
        "too much request data waiting to be sent (at most 3 MiB in all): send or cancel the earlier requests first";

    auto first = prepare(mib);
    auto second = prepare(mib, true);
    ASSERT_TRUE(first.ok() && second.ok()) << first.message() << second.message();
    // Two requests hold 1 MiB each out of 3, so 1 MiB + 1 passes the limit by a single byte. The
    // refused request must leave both the byte count and the handle count as they were.
    auto third = prepare(mib + 1);
    ASSERT_FALSE(third.ok());
    EXPECT_EQ(third.message(), refusal);
    // The data URL counts with its decoded 1 MiB, not with the length of its base64 text, which is
    // a third longer.
    EXPECT_EQ(bridge->stats().prepared_bytes, 2 * mib);
    EXPECT_EQ(bridge->stats().open_handles, 2u);

    // Sent: its body is given back once it has gone out.
    auto head = send(*bridge, first->get<std::uint64_t>());
    ASSERT_TRUE(head.ok()) << head.message();
    ASSERT_TRUE(read_body(*bridge, rid_of(head)).ok());
    // The sent request's share is back, and the data URL's 1 MiB remains. The next 2 MiB then fill
    // the budget exactly, which is allowed, so that a further single byte is refused.
    EXPECT_EQ(bridge->stats().prepared_bytes, mib);
    auto fourth = prepare(2 * mib);
    ASSERT_TRUE(fourth.ok()) << fourth.message();
    EXPECT_FALSE(prepare(1).ok());

    // Cancelled before it was sent.
    ASSERT_TRUE(call(*bridge, &http_bridge::fetch_cancel, {{"rid", fourth->get<std::uint64_t>()}}).ok());
    EXPECT_EQ(bridge->stats().prepared_bytes, mib);

    // The page goes: everything is given back.
    ASSERT_TRUE(prepare(2 * mib).ok());
    bridge->release_page();
    EXPECT_EQ(bridge->stats().prepared_bytes, 0u);
    // The whole budget in one request succeeds only if nothing of the earlier ones is still
    // counted.
    EXPECT_TRUE(prepare(3 * mib).ok());
}

// A large body comes from the page as bytes beside its message; the page can follow it out.
TEST_P(HttpBridge, AttachedBodyGoesOutWithItsProgress) {
    // The 17 extra bytes make the size uneven, so an error in the last, partly filled piece would
    // show in the length or in the final progress message.
    const std::vector<std::uint8_t> body(3 * 1024 * 1024 + 17, 'x');
    json config = request("POST", url("/echo"), json::array());
    config["data"] = json::binary(body);
    auto rid = call_as_is(*bridge, &http_bridge::fetch, {{"clientConfig", std::move(config)}});
    ASSERT_TRUE(rid.ok()) << rid.message();

    // Progress can be reported from the engine's thread while the test's thread is elsewhere, so
    // the list is locked both here and where it is read.
    std::mutex guard;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> told;
    // Stands in for the page's channel: it checks that messages carry the number given as
    // "$channel" and records how much was sent out of how much.
    const bridge::channel_sender emit = [&](std::uint64_t channel, const bridge::channel_message& sent) {
        EXPECT_EQ(channel, 9u);
        const json message = json::parse(sent.text());
        const std::lock_guard lock(guard);
        told.emplace_back(message["sent"].get<std::uint64_t>(), message["total"].get<std::uint64_t>());
    };
    auto head = call_as_is(*bridge, &http_bridge::fetch_send, {{"rid", *rid}, {"onProgress", {{"$channel", 9u}}}},
                           app_origin, emit);
    ASSERT_TRUE(head.ok()) << head.message();
    auto echoed = read_body(*bridge, rid_of(head));
    ASSERT_TRUE(echoed.ok()) << echoed.message();
    const auto echo = json::parse(std::string(echoed->begin(), echoed->end()));
    EXPECT_EQ(base64::decode(echo["body"].get<std::string>()).value(), body);

    const std::lock_guard lock(guard);
    ASSERT_FALSE(told.empty());
    // At steps of a percent there are at most 101 values, 0 to 100. For this body of 3145745 bytes
    // that is about 31457 bytes a step.
    EXPECT_LE(told.size(), 101u) << "about a percent at a time, not once per socket write";
    for (std::size_t i = 0; i < told.size(); ++i) {
        EXPECT_EQ(told[i].second, body.size());
        // Strictly growing: a repeated value would be a message that tells the page nothing new.
        if (i > 0) {
            EXPECT_GT(told[i].first, told[i - 1].first);
        }
    }
    EXPECT_EQ(told.back().first, body.size()) << "the last byte is always told";

    auto refused = call(*bridge, &http_bridge::fetch_send, {{"rid", 1}, {"onProgress", "x"}});
    EXPECT_FALSE(refused.ok()) << "a progress listener that is not a channel";
}

TEST_P(HttpBridge, Redirects) {
    // maxRedirections 0: the 302 itself, with its Location.
    json config = request("GET", url("/redirect"));
    // Zero means the redirect is the answer, so its status, body and Location reach the page
    // unchanged and "url" stays the one requested.
    config["maxRedirections"] = 0;
    auto r = round_trip(*bridge, config);
    ASSERT_TRUE(r.ok()) << r.message();
    EXPECT_EQ(r->head["status"], 302);
    EXPECT_EQ(r->head["statusText"], "Found");
    EXPECT_EQ(r->head["url"], url("/redirect"));
    EXPECT_EQ(r->text(), "moved");
    EXPECT_NE(std::ranges::find(r->head["headers"], json::array({"location", "/echo"})), r->head["headers"].end());

    // Absent: followed, and the final URL reported.
    r = round_trip(*bridge, request("GET", url("/redirect?hops=3")));
    ASSERT_TRUE(r.ok()) << r.message();
    EXPECT_EQ(r->head["status"], 200);
    EXPECT_EQ(r->head["url"], url("/echo"));

    // A limit below the chain's length fails with libcurl's text.
    config = request("GET", url("/redirect?hops=3"));
    // Three hops against a limit of two. The handle is still given, since the chain is unknown
    // until the request is sent; the failure comes as the answer to send.
    config["maxRedirections"] = 2;
    auto too_many = send(*bridge, fetch(*bridge, config)->get<std::uint64_t>());
    ASSERT_FALSE(too_many.ok());
    // Looks for one word, because the rest of the sentence is libcurl's and may differ between its
    // releases.
    EXPECT_NE(too_many.message().find("redirects"), std::string::npos) << too_many.message();
}

TEST_P(HttpBridge, RedirectOutOfTheAllowListIsNotFollowed) {
    const local_port outside(true);
    // The first URL is inside the allow-list, so fetch accepts it. The refusal must come while
    // sending, once the server has named a target outside.
    auto rid = fetch(*bridge, request("GET", url("/redirect?to=" + outside.origin() + "/x")));
    auto head = send(*bridge, rid->get<std::uint64_t>());
    ASSERT_FALSE(head.ok());
    EXPECT_EQ(head.message(), "url not allowed on the configured scope: " + outside.origin() + "/x");
    // The error text alone would not show that the check came before the connection; the empty
    // listen queue does.
    EXPECT_FALSE(outside.was_connected());
}

TEST_P(HttpBridge, RedirectTheCheckCannotReadIsRefused) {
    // libcurl alone would read these Locations (and send the request, body and headers,
    // there); our own parser cannot, so the hop is refused before anything is sent.
    const local_port outside(true);
    const std::string refused = "url not allowed on the configured scope: ";
    // A space in an absolute URL, a tab, and a space in a URL without a scheme. The last takes its
    // scheme from the request's own URL, so it covers the path where a Location is resolved first.
    const std::string locations[] = {
        outside.origin() + "/x y",
        outside.origin() + "/a\tb",
        "//127.0.0.1:" + std::to_string(outside.port) + "/x y",
    };
    for (const auto& location : locations) {
        // Percent-encoded so that the Location travels as one query value and its space or tab
        // arrives at the server intact. libcurl allocates the text, hence curl_free() after use.
        char* escaped = curl_easy_escape(nullptr, location.c_str(), static_cast<int>(location.size()));
        // Status 307 keeps method, headers and body, so a hop that was followed would carry
        // X-Secret and the data to the other port.
        auto rid = fetch(*bridge, request("POST", url("/redirect?code=307&to=") + escaped, json::array({{"X-Secret", "1"}}),
                                          {{"$bytes", "c2VjcmV0"}}));
        curl_free(escaped);
        auto head = send(*bridge, rid->get<std::uint64_t>());
        ASSERT_FALSE(head.ok()) << location;
        EXPECT_TRUE(head.message().starts_with(refused)) << head.message();
    }
    // Here the whole message is compared: the refused target is named with its space written as
    // %20.
    EXPECT_EQ(send(*bridge, fetch(*bridge, request("GET", url("/redirect?to=") + outside.origin() + "%2Fx%20y"))->get<std::uint64_t>())
                  .message(),
              refused + outside.origin() + "/x%20y");
    EXPECT_FALSE(outside.was_connected());
    // A send that fails gives its handle back without the page cancelling it.
    EXPECT_EQ(bridge->stats().open_handles, 0u);
}

TEST_P(HttpBridge, RedirectHopsAsInBrowsers) {
    // Two credentials and one header that describes the body. They follow different rules:
    // credentials depend on the target's origin, Content-Type on whether the body is still sent.
    const json secret = json::array({{"Authorization", "Bearer t"}, {"Cookie", "a=b"}, {"Content-Type", "text/plain"}});
    const struct {
        const char* what;
        int code;
        std::string to;
        const char* method;
        const char* body;
        bool credentials;
    } cases[] = {
        {"302 turns a POST into a GET", 302, "/echo", "GET", "", true},
        {"303 too", 303, "/echo", "GET", "", true},
        {"307 keeps method and body", 307, "/echo", "POST", "aGk=", true},
        {"another origin gets no credentials", 308, server->https_origin() + "/echo", "POST", "aGk=", false},
    };
    // Every case starts as a POST to the plain HTTP origin. "/echo" stays on that origin, while
    // the HTTPS one has another scheme and port and so counts as a different origin, although the
    // same test server answers.
    for (const auto& c : cases) {
        char* escaped = curl_easy_escape(nullptr, c.to.c_str(), static_cast<int>(c.to.size()));
        auto r = round_trip(*bridge, request("POST", url("/redirect?code=" + std::to_string(c.code) + "&to=" + escaped),
                                             secret, {{"$bytes", "aGk="}}));
        curl_free(escaped);
        ASSERT_TRUE(r.ok()) << c.what << ": " << r.message();
        const auto echo = json::parse(r->text());
        EXPECT_EQ(echo["method"], c.method) << c.what;
        EXPECT_EQ(echo["body"], c.body) << c.what;
        EXPECT_EQ(received(*r, "Authorization").size(), c.credentials ? 1u : 0u) << c.what;
        // The scratch folder is new and this test sets no cookie through the server, so a Cookie
        // header seen here is the page's own.
        EXPECT_EQ(received(*r, "Cookie").size(), c.credentials ? 1u : 0u) << c.what;
        // Content-Type goes when the POST becomes a GET without a body, and stays on the hop to
        // the other origin, where only the credentials are dropped.
        EXPECT_EQ(received(*r, "Content-Type").size(), std::string(c.method) == "POST" ? 1u : 0u) << c.what;
    }
}

TEST_P(HttpBridge, FramingHeadersStayTheBridges) {
    // A Content-Length of 0 from the page would make the server read the body as the next
    // request on the kept-alive connection, whose answer a later request would then get.
    const std::string smuggled = "GET /status?code=418 HTTP/1.1\r\nHost: x\r\n\r\n";
    const json data = {{"$bytes", base64::encode({reinterpret_cast<const std::uint8_t*>(smuggled.data()), smuggled.size()})}};
    // Each of these headers decides how the message is delimited or where it belongs, so the
    // page's values are expected to be dropped and not merged with the real ones.
    const json forged = json::array({{"Content-Length", "0"}, {"Host", "evil.test"}, {"Connection", "keep-alive"},
                                     {"Transfer-Encoding", "identity"}, {"Expect", "100-continue"}});
    // Repeated so that a later round can run over a connection kept from an earlier one, where a
    // leftover answer would surface.
    for (int round = 0; round < 3; ++round) {
        auto first = round_trip(*bridge, request("POST", url("/echo"), forged, data));
        ASSERT_TRUE(first.ok()) << first.message();
        EXPECT_EQ(json::parse(first->text())["body"], data["$bytes"]);
        // The length is that of the actual body, 42 bytes here, and there is a single value: the
        // forged "0" is not sent beside it.
        EXPECT_EQ(received(*first, "Content-Length"), std::vector<std::string>{std::to_string(smuggled.size())});
        EXPECT_EQ(received(*first, "Host"), std::vector<std::string>{"127.0.0.1:" + std::to_string(server->http_port)});
        EXPECT_TRUE(received(*first, "Transfer-Encoding").empty());
        EXPECT_TRUE(received(*first, "Expect").empty());

        // Status and path together show that this answer belongs to this request.
        auto later = round_trip(*bridge, request("GET", url("/echo?later")));
        ASSERT_TRUE(later.ok()) << later.message();
        EXPECT_EQ(later->head["status"], 200);
        EXPECT_EQ(json::parse(later->text())["path"], "/echo?later");
    }
}

TEST_P(HttpBridge, HandlesAreBoundedAndGoWithThePage) {
    auto hanging = fetch(*bridge, request("GET", url("/hang")));
    // Shared between the test and the callback, so the promise lives as long as either of them,
    // whichever thread answers.
    auto answer = std::make_shared<std::promise<result<json>>>();
    bridge->fetch_send({"fetch_send", {{"rid", *hanging}}, {}, [answer](result<json> r) { answer->set_value(std::move(r)); }, {}});
    // The head has been answered but the body is not read, so this handle stays open and some of
    // the body may sit in the buffer. It is the second of the 256.
    auto unread = send(*bridge, fetch(*bridge, request("GET", url("/bytes?n=10000000")))->get<std::uint64_t>());
    ASSERT_TRUE(unread.ok()) << unread.message();
    // Starts at 2 for the hanging and the unread request: 254 more that are prepared but not sent
    // bring the count to 256. The three states a handle can be in are all present when the page
    // goes.
    for (std::size_t i = 2; i < max_open_handles; ++i)
        ASSERT_TRUE(fetch(*bridge, request("POST", url("/echo"), json::array(), {{"$bytes", "aGk="}})).ok()) << i;
    auto refused = fetch(*bridge, request("GET", url("/echo")));
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.message(), "too many open requests (256): send, read or cancel the earlier ones first");

    // One call must end all three kinds: the waiting send is answered with an error, the unread
    // body is dropped with its buffer, and the prepared requests go.
    bridge->release_page();
    EXPECT_EQ(answer->get_future().get().message(), "Request canceled");
    EXPECT_EQ(bridge->stats().open_handles, 0u);
    EXPECT_EQ(bridge->stats().buffered_body_bytes, 0u);
    EXPECT_EQ(read_chunk(*bridge, rid_of(unread)).message(), "resource id " + std::to_string(rid_of(unread)) + " is invalid");
    // The bridge itself lives on: the next page can open handles at once, although the limit had
    // been reached just before.
    auto next_page = round_trip(*bridge, request("GET", url("/echo")));
    EXPECT_TRUE(next_page.ok()) << next_page.message();
}

TEST_P(HttpBridge, RefusedUrlMakesNoConnection) {
    const local_port outside(true);
    // Reaches the same server under another name. The scope compares the host as written and does
    // not resolve it, so "localhost" is not covered by an entry for 127.0.0.1.
    const std::string other_host = "http://localhost:" + std::to_string(server->http_port) + "/echo";
    // Covers the reasons fetch itself can refuse a URL: outside the list, an unsupported scheme,
    // and data URLs that are malformed or too long. The last is "data:," plus as many characters
    // as the limit allows for the whole URL, so it is 6 too long.
    const struct {
        std::string url;
        std::string error;
    } cases[] = {
        {outside.origin() + "/api/v1/items?x=1", "url not allowed on the configured scope: " + outside.origin() + "/api/v1/items?x=1"},
        {other_host, "url not allowed on the configured scope: " + other_host},
        {"ftp://127.0.0.1/x", "scheme ftp not supported"},
        {"file:///etc/passwd", "scheme file not supported"},
        {"data:;base64,@@", "failed to decode data url into bytes"},
        {"data:nothing", "failed to process data url"},
        {"data:," + std::string(max_data_url_size, 'a'), "failed to process data url: longer than 16777216 bytes"},
    };
    for (const auto& c : cases) {
        auto rid = fetch(*bridge, request("GET", c.url));
        // The message is cut to 80 characters because the longest URL here is over 16 MiB.
        ASSERT_FALSE(rid.ok()) << c.url.substr(0, 80);
        EXPECT_EQ(rid.message(), c.error);
    }
    EXPECT_FALSE(outside.was_connected());

    json danger = request("GET", url("/echo"));
    // Asking for certificate checks to be turned off fails the whole request; the setting is not
    // silently ignored.
    danger["danger"] = {{"acceptInvalidCerts", true}};
    EXPECT_EQ(fetch(*bridge, danger).message(), "dangerous settings used but are not enabled");
    // A line break inside a value would end the header early and let the remainder pass as a
    // header of its own.
    EXPECT_EQ(fetch(*bridge, request("GET", url("/echo"), json::array({{"X", "a\nb"}}))).message(),
              "failed to parse header value");
    // A handle exists only after all checks have passed, so the refusals above leave none behind.
    EXPECT_EQ(bridge->stats().open_handles, 0u);
}

TEST_P(HttpBridge, NoBodyStatusNeedsNoRead) {
    auto head = send(*bridge, fetch(*bridge, request("DELETE", url("/status?code=204")))->get<std::uint64_t>());
    ASSERT_TRUE(head.ok()) << head.message();
    EXPECT_EQ((*head)["status"], 204);
    EXPECT_EQ((*head)["statusText"], "No Content");
    // Checked without any read or cancel: for a status without a body the page will not come back,
    // so a handle still open here would stay until the page goes.
    EXPECT_EQ(bridge->stats().open_handles, 0u);
}

TEST_P(HttpBridge, EmptyBodyIsOneEndFlag) {
    auto head = send(*bridge, fetch(*bridge, request("GET", url("/empty")))->get<std::uint64_t>());
    ASSERT_TRUE(head.ok()) << head.message();
    const auto rid = rid_of(head);
    // The flag is the last byte of a piece. With no data before it, the piece is the single byte
    // 1.
    auto chunk = read_chunk(*bridge, rid);
    ASSERT_TRUE(chunk.ok()) << chunk.message();
    EXPECT_EQ(*chunk, std::vector<std::uint8_t>{1});
    // Delivering the end flag released the handle, so a second read finds nothing under that
    // number.
    EXPECT_EQ(read_chunk(*bridge, rid).message(), "resource id " + std::to_string(rid) + " is invalid");
}

TEST_P(HttpBridge, CancelBeforeOrWhileSending) {
    // A handle cancelled before sending still answers "Request canceled" to a later send, unlike a
    // body's handle, which becomes invalid once it has ended.
    auto before = fetch(*bridge, request("GET", url("/echo")));
    ASSERT_TRUE(call(*bridge, &http_bridge::fetch_cancel, {{"rid", *before}}).ok());
    EXPECT_EQ(send(*bridge, before->get<std::uint64_t>()).message(), "Request canceled");

    // The server never answers /hang; the cancel is queued behind the send.
    auto during = fetch(*bridge, request("GET", url("/hang")));
    auto answer = std::make_shared<std::promise<result<json>>>();
    // Called directly instead of through send(), because the test must go on to cancel while this
    // answer is still outstanding.
    bridge->fetch_send({"fetch_send", {{"rid", *during}}, {}, [answer](result<json> r) { answer->set_value(std::move(r)); }, {}});
    ASSERT_TRUE(call(*bridge, &http_bridge::fetch_cancel, {{"rid", *during}}).ok());
    // get() blocks until the send is answered, so the count below is read after the cancellation
    // has taken effect.
    EXPECT_EQ(answer->get_future().get().message(), "Request canceled");
    EXPECT_EQ(bridge->stats().open_handles, 0u);
}

TEST_P(HttpBridge, CancelBodyReleasesTheTransfer) {
    auto head = send(*bridge, fetch(*bridge, request("GET", url("/bytes?n=10000000")))->get<std::uint64_t>());
    ASSERT_TRUE(head.ok()) << head.message();
    // One piece is taken first, so the cancel meets a transfer in the middle of its body with more
    // data on the way.
    ASSERT_TRUE(read_chunk(*bridge, rid_of(head)).ok());
    ASSERT_TRUE(call(*bridge, &http_bridge::fetch_cancel_body, {{"rid", rid_of(head)}}).ok());
    EXPECT_EQ(bridge->stats().open_handles, 0u);
    // Bytes already received but not read are taken off the count too, not just the handle.
    EXPECT_EQ(bridge->stats().buffered_body_bytes, 0u);
}

TEST_P(HttpBridge, DataUrlAnsweredLocally) {
    // The URL is on no allow-list and needs none: nothing goes over the network, and the bridge
    // makes up status 200 and a content-type from the URL's own media type.
    auto r = round_trip(*bridge, request("GET", "data:text/plain;base64,SGVsbG8="));
    ASSERT_TRUE(r.ok()) << r.message();
    EXPECT_EQ(r->head["status"], 200);
    EXPECT_EQ(r->head["headers"], json::parse(R"([["content-type","text/plain"]])"));
    EXPECT_EQ(r->text(), "Hello");
}

TEST_P(HttpBridge, LargeBodyStreamsThroughABoundedBuffer) {
    // 52428800 bytes, chosen to be far larger than the buffer, so that a bridge collecting the
    // body ahead of the reader would exceed the limit.
    constexpr std::size_t size = 50u << 20;
    auto head = send(*bridge, fetch(*bridge, request("GET", url("/bytes?n=" + std::to_string(size))))->get<std::uint64_t>());
    ASSERT_TRUE(head.ok()) << head.message();
    std::size_t offset = 0;
    std::size_t mismatches = 0;
    std::size_t worst = 0;
    auto body = read_body(
        *bridge, rid_of(head),
        [&](const std::vector<std::uint8_t>& chunk) {
            // The server's byte at position i is (i * 7 + 3) modulo 256: 3, 10, 17 and so on, with
            // 255 at position 36 and 6 at 37. The offset runs on across pieces, so a lost or
            // repeated byte shifts all that follow. Mismatches are counted, since a check per byte
            // would be slow and could flood the output.
            for (const auto b : chunk) mismatches += b != static_cast<std::uint8_t>((offset++ * 7 + 3) & 0xff);
            worst = std::max(worst, bridge->stats().buffered_body_bytes);
        },
        false);
    ASSERT_TRUE(body.ok()) << body.message();
    EXPECT_EQ(offset, size);
    EXPECT_EQ(mismatches, 0u);
    EXPECT_LE(worst, chunk_cap);
    // The samples above are taken between reads; the bridge's own peak also covers the moments in
    // between.
    EXPECT_LE(bridge->stats().peak_buffered_body_bytes, chunk_cap);
}

TEST_P(HttpBridge, InterleavedRequestsKeepTheirOwnBodies) {
    // Different lengths make the two bodies end in different rounds, and neither is a multiple of
    // the limit, so both finish with a partial piece.
    const std::size_t sizes[] = {3 * chunk_cap + 12345, 2 * chunk_cap + 1};
    std::uint64_t rids[2];
    for (int i = 0; i < 2; ++i) {
        auto head = send(*bridge, fetch(*bridge, request("GET", url("/bytes?n=" + std::to_string(sizes[i]))))->get<std::uint64_t>());
        ASSERT_TRUE(head.ok()) << head.message();
        rids[i] = rid_of(head);
    }
    std::size_t got[2] = {0, 0};
    bool done[2] = {false, false};
    // Reads one piece from each in turn. A body that has ended is skipped, because its handle is
    // gone with the end flag.
    while (!done[0] || !done[1]) {
        for (int i = 0; i < 2; ++i) {
            if (done[i]) continue;
            auto chunk = read_chunk(*bridge, rids[i]);
            ASSERT_TRUE(chunk.ok()) << chunk.message();
            // The last byte tells whether the body is over, so the comparison below stops one byte
            // before the end of the piece. got[i] carries the position from piece to piece.
            done[i] = chunk->back() == 1;
            for (std::size_t k = 0; k + 1 < chunk->size(); ++k, ++got[i])
                ASSERT_EQ((*chunk)[k], static_cast<std::uint8_t>((got[i] * 7 + 3) & 0xff));
        }
    }
    EXPECT_EQ(got[0], sizes[0]);
    EXPECT_EQ(got[1], sizes[1]);
}

TEST_P(HttpBridge, CookiesPersistAcrossBridges) {
    ASSERT_TRUE(round_trip(*bridge, request("GET", url("/set-cookie"))).ok());
    // Destroying the bridge is what writes the jar, so both the check of the file's permissions
    // and the second bridge have to come after it.
    bridge.reset();
    const auto perms = fs::status(dir / ".cookies").permissions();
    EXPECT_EQ(perms & (fs::perms::group_all | fs::perms::others_all), fs::perms::none);

    bridge = make_bridge();
    auto r = round_trip(*bridge, request("GET", url("/echo")));
    ASSERT_TRUE(r.ok()) << r.message();
    // The value can only have come from the file: this bridge has not visited /set-cookie itself.
    EXPECT_EQ(received(*r, "Cookie"), std::vector<std::string>{"sid=s3cret"});
}

TEST_P(HttpBridge, StatusTextAndTls) {
    auto plain = round_trip(*bridge, request("GET", url("/reason")));
    ASSERT_TRUE(plain.ok()) << plain.message();
    // Over HTTP/1.1 the server's own phrase is passed on, even though it is not the usual one for
    // the status.
    EXPECT_EQ(plain->head["statusText"], "Fine Thanks");

    // HTTP/2 status lines carry no phrase.
    auto secure = round_trip(*bridge, request("GET", server->https_origin() + "/reason"));
    ASSERT_TRUE(secure.ok()) << secure.message();
    // The same path over HTTPS: with no phrase received, the standard one for status 200 is filled
    // in.
    EXPECT_EQ(secure->head["statusText"], "OK");

    // A second bridge without the test's authority, on the same engine. Its fetch succeeds, since
    // the origin is allowed; the certificate is judged when the request is sent.
    auto untrusted = make_bridge(false);
    auto refused = send(*untrusted, fetch(*untrusted, request("GET", server->https_origin() + "/echo"))->get<std::uint64_t>());
    ASSERT_FALSE(refused.ok());
    EXPECT_NE(refused.message().find("SSL certificate problem"), std::string::npos) << refused.message();
}

TEST_P(HttpBridge, ProxyOutsideTheAllowListIsRefused) {
    const local_port outside(true);
    // The two ways of writing a proxy, a plain string and an object with "url", both pointing
    // outside. The other two name the allowed server's host and port but lack a scheme or use
    // SOCKS, so matching host and port alone is not enough.
    for (const json& proxy : {json{{"all", outside.origin()}}, json{{"http", {{"url", outside.origin()}}}},
                              json{{"all", "127.0.0.1:" + std::to_string(server->http_port)}},  // no scheme
                              json{{"all", "socks5://127.0.0.1:" + std::to_string(server->http_port)}}}) {
        json config = request("GET", url("/echo"));
        config["proxy"] = proxy;
        auto rid = fetch(*bridge, config);
        ASSERT_FALSE(rid.ok()) << proxy.dump();
        // Refused by fetch already, before there is a handle to send; the listen queue below
        // confirms that no connection was tried.
        EXPECT_TRUE(rid.message().starts_with("proxy not allowed on the configured scope: ")) << rid.message();
    }
    EXPECT_FALSE(outside.was_connected());
}

TEST_P(HttpBridge, ProxyFromTheRequest) {
    // The test server answers absolute-form requests, so it can stand in for a proxy.
    auto scope = url_scope::from_origins({"http://proxied.invalid", server->http_origin()});
    auto b = another_bridge(std::move(*scope));
    ASSERT_TRUE(b.ok());
    // The second row also names a proxy for https at another port. The request is plain http, so
    // the "http" entry must be the one taken; its user "u" and password "p" become the base64 of
    // "u:p" in the header.
    const struct {
        json proxy;
        std::vector<std::string> authorization;
    } cases[] = {
        {{{"all", server->http_origin()}}, {}},
        {{{"https", "http://127.0.0.1:1"}, {"http", {{"url", server->http_origin()}, {"basicAuth", {{"username", "u"}, {"password", "p"}}}}}},
         {"Basic dTpw"}},
    };
    for (const auto& c : cases) {
        // Names under .invalid are reserved and do not resolve, so an answer shows that the
        // request went through the proxy.
        json config = request("GET", "http://proxied.invalid/echo");
        config["proxy"] = c.proxy;
        auto r = round_trip(**b, config);
        ASSERT_TRUE(r.ok()) << r.message();
        // A proxy is sent the whole URL in the request line, where a server would get the path
        // alone.
        EXPECT_EQ(json::parse(r->text())["path"], "http://proxied.invalid/echo");
        EXPECT_EQ(received(*r, "Proxy-Authorization"), c.authorization);
    }
}

TEST_P(HttpBridge, NetworkErrorsCarryLibcurlsText) {
    // Bound but not listening: connections are refused at once, and holding the port keeps another
    // program from taking it during the test.
    const local_port closed(false);
    auto scope = url_scope::from_origins({closed.origin()});
    auto b = another_bridge(std::move(*scope));
    ASSERT_TRUE(b.ok());
    auto head = send(**b, fetch(**b, request("GET", closed.origin() + "/"))->get<std::uint64_t>());
    ASSERT_FALSE(head.ok());
    // Matches the part with address and port and leaves the remainder open, since libcurl adds
    // details there.
    EXPECT_NE(head.message().find("Failed to connect to 127.0.0.1 port " + std::to_string(closed.port)), std::string::npos)
        << head.message();
}


TEST_P(HttpBridge, FetchAndSendGivesAShortBodyWithItsHead) {
    // `over` says whether the first answer already holds the whole body, in which case there is
    // nothing further to read.
    struct row {
        const char* path;
        std::size_t size;
        bool over;
    };
    // A known length within one piece comes whole; past it, the head comes with what has
    // arrived and the rest is read as after fetch_send.
    for (const auto& [path, size, over] : {row{"/empty", 0, true}, row{"/bytes?n=5000", 5000, true},
                                           row{"/status?code=204", 0, true},
                                           row{"/bytes?n=3000000", 3000000, false}}) {
        SCOPED_TRACE(path);
        auto first = fetch_and_send(*bridge, request("GET", url(path)));
        ASSERT_TRUE(first.ok()) << first.message();
        EXPECT_EQ(first->over, over);
        // Starts with the piece that came with the head. For the 3000000 bytes the rest is
        // appended, and the comparison runs across the seam, where a gap or an overlap would break
        // the pattern.
        auto body = first->piece;
        if (!first->over) {
            auto rest = read_body(*bridge, first->head["rid"].get<std::uint64_t>());
            ASSERT_TRUE(rest.ok()) << rest.message();
            body.insert(body.end(), rest->begin(), rest->end());
        }
        ASSERT_EQ(body.size(), size);
        for (std::size_t i = 0; i < size; ++i)
            if (body[i] != static_cast<std::uint8_t>((i * 7 + 3) & 0xff)) FAIL() << "byte " << i;
        // The short bodies leave no handle although the page never read or cancelled, and the long
        // one has released its own at the end flag.
        EXPECT_EQ(bridge->stats().open_handles, 0u);
    }
}

TEST_P(HttpBridge, FetchAndSendKeepsTheRulesOfFetch) {
    // The combined command answers with the same refusal as fetch, in place of a head.
    EXPECT_EQ(fetch_and_send(*bridge, request("GET", "http://elsewhere.test/")).message(),
              "url not allowed on the configured scope: http://elsewhere.test/");
    // An empty Origin removes the header here as well. The echo is short enough to arrive whole
    // with the head, so the piece can be parsed without another read.
    auto first = fetch_and_send(*bridge, request("POST", url("/echo"), json::array({{"Origin", ""}})));
    ASSERT_TRUE(first.ok()) << first.message();
    const auto echo = json::parse(std::string(first->piece.begin(), first->piece.end()));
    EXPECT_EQ(echo["method"], "POST");
    for (const auto& h : echo["headers"]) EXPECT_FALSE(same_name(h[0].get<std::string>(), "origin"));
    EXPECT_EQ(bridge->stats().open_handles, 0u);
}

TEST_P(HttpBridge, FetchAndSendCancelledByItsTicket) {
    auto answer = std::make_shared<std::promise<result<json>>>();
    // The arguments are written out and parsed again so that they have the types a real message
    // gives: the literal 7 is held as a signed number, while a 7 read from text is unsigned.
    bridge->fetch_and_send({"fetch_and_send", json::parse(json{{"clientConfig", request("GET", url("/hang"))}, {"ticket", 7}}.dump()),
                            {"main", std::string(app_origin) + "/", app_origin},
                            [answer](result<json> r) { answer->set_value(std::move(r)); }, {}});
    // A ticket in use is refused; an unknown one cancels nothing.
    EXPECT_EQ(fetch_and_send(*bridge, request("GET", url("/empty")), 7).message(), "ticket 7 is already in use");
    // Cancelling an unknown ticket still answers successfully, just as cancelling a request that
    // is already over does.
    ASSERT_TRUE(call(*bridge, &http_bridge::fetch_cancel, {{"ticket", 8}}).ok());
    ASSERT_TRUE(call(*bridge, &http_bridge::fetch_cancel, {{"ticket", 7}}).ok());
    // Waits for the first call's answer, so the ticket has been given up by the time it is used
    // again below.
    EXPECT_EQ(answer->get_future().get().message(), "Request canceled");
    EXPECT_EQ(bridge->stats().open_handles, 0u);
    // Once its request is over, the ticket may name another.
    EXPECT_TRUE(fetch_and_send(*bridge, request("GET", url("/empty")), 7).ok());
}

}  // namespace
}  // namespace tavrin::http
