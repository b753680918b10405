#include "updater/updater.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sodium.h>

#include <functional>
#include <future>
#include <mutex>

#include "core/source_dir.hpp"
#include "updater/testing/fixtures.hpp"

extern char** environ;

namespace tavrin::updater {
namespace {

using namespace testing;
using bridge::json;

// The loopback update server, stopped by closing its standard input.
class update_server {
  public:
    explicit update_server(const fs::path& dir) {
        int in[2], out[2];
        if (pipe(in) != 0 || pipe(out) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addclose(&actions, in[1]);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        const std::string script = (fs::path(tavrin::source_dir()) / "host" / "updater" / "test_server.js").string();
        const std::string folder = dir.string();
        char* argv[] = {const_cast<char*>("node"), const_cast<char*>(script.c_str()),
                        const_cast<char*>(folder.c_str()), nullptr};
        posix_spawnp(&pid_, "node", &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        close(in[0]);
        close(out[1]);
        stdin_ = in[1];
        std::string line;
        for (char ch; read(out[0], &ch, 1) == 1 && ch != '\n';) line += ch;
        close(out[0]);
        port_ = line.empty() ? 0 : std::stoi(line);
    }
    ~update_server() {
        if (stdin_ >= 0) close(stdin_);
        if (pid_ > 0) waitpid(pid_, nullptr, 0);
    }
    int port() const { return port_; }

  private:
    pid_t pid_ = 0;
    int stdin_ = -1;
    int port_ = 0;
};

struct answer {
    // A result needs a value or an error from the start; this one is replaced once the command
    // responds.
    result<json> value = fail("no answer");
    std::vector<json> events;
};

// Runs one bridge command and waits for its answer (and the events sent before it).
answer run_command(updater& u, void (updater::*command)(bridge::call), const char* name,
                   json args) {
    auto events = std::make_shared<std::vector<json>>();
    std::promise<result<json>> done;
    bridge::call c;
    c.command = std::string("plugin:updater|") + name;
    c.args = std::move(args);
    c.respond = [&done](result<json> r) { done.set_value(std::move(r)); };
    c.emit = [events](std::uint64_t channel, const bridge::channel_message& message) {
        EXPECT_EQ(channel, 7u);
        events->push_back(json::parse(message.text()));
    };
    auto future = done.get_future();
    (u.*command)(std::move(c));
    answer a;
    a.value = future.get();
    a.events = *events;
    return a;
}

// The algorithm bytes of a prehashed signature set to legacy: nothing else covers them.
std::string relabel_as_legacy(const std::string& signature_file) {
    // The signature is the second line: first is the position after the first newline, end that of
    // the second, which the final substr(end) keeps.
    const auto first = signature_file.find('\n') + 1, end = signature_file.find('\n', first);
    auto sig = base64::decode(signature_file.substr(first, end - first)).value();
    // Turns "ED" into "Ed"; the key id and the signature bytes stay as signed.
    sig[1] = 'd';
    return signature_file.substr(0, first) + base64::encode(sig) + signature_file.substr(end);
}

// A manifest with one platform entry. BASE stands for the server's address, which is not known
// until the server has started; RecordCarriesTheManifest expects the real address in its place.
json manifest_for(const std::string& version, const std::string& package,
                  const std::string& signature) {
    return {
        {"version", version},
        {"notes", "Corrections"},
        {"pub_date", "2025-03-04T09:15:02Z"},
        {"platforms", {{"linux-x86_64", {{"url", "BASE" + package}, {"signature", signature}}}}}};
}

class UpdaterTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        dir = new scratch;
        release_key = new signer;
        const auto& d = dir->path();
        run("cd " + d.string() +
            " && openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -days 2"
            " -subj /CN=test-ca -keyout ca.key -out ca.pem"
            " && openssl req -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -subj /CN=127.0.0.1"
            " -keyout server.key -out server.csr"
            " && printf 'subjectAltName=IP:127.0.0.1\\nbasicConstraints=CA:FALSE\\n' > ext.cnf"
            " && openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial -days 2"
            " -extfile ext.cnf -out server.pem");
        write_file(d / "good", good_package);
        write_file(d / "tampered", good_package + "\nrm -rf ~\n");
        write_file(d / "package.zip", make_zip({{"tavrin", zipped_program}}));
        // What a relabelled signature is genuine for: the 64 bytes of the package's hash.
        std::string hash(crypto_generichash_BYTES_MAX, '\0');
        crypto_generichash(reinterpret_cast<unsigned char*>(hash.data()), hash.size(),
                           reinterpret_cast<const unsigned char*>(good_package.data()),
                           good_package.size(), nullptr, 0);
        write_file(d / "hash", hash);

        const auto sig = [](const std::string& text) { return base64::encode(to_bytes(text)); };
        const std::string good_sig = sig(release_key->sign(good_package));
        const std::string foreign_sig = sig(signer().sign(good_package));
        const std::string relabelled_sig = sig(relabel_as_legacy(release_key->sign(good_package)));
        json single = {{"version", "0.1.2"},
                       {"url", "BASE/pkg/zip"},
                       {"signature", sig(release_key->sign(read_file(d / "package.zip")))}};
        json legacy = single;
        legacy["signature"] = sig(release_key->sign(read_file(d / "package.zip"), true));
        json over_http = manifest_for("0.1.2", "/pkg/good", good_sig);
        over_http["platforms"]["linux-x86_64"]["url"] = "http://127.0.0.1:9/pkg/good";
        json deb_only = manifest_for("0.1.2", "/pkg/good", good_sig);
        deb_only["platforms"] = {{"linux-x86_64-deb", deb_only["platforms"]["linux-x86_64"]}};
        json bad_date = manifest_for("0.1.2", "/pkg/good", good_sig);
        bad_date["pub_date"] = "4 mars 2025";

        const json routes = {
            {"/latest.json", {{"body", manifest_for("0.1.2", "/pkg/good", good_sig).dump()}}},
            {"/linux-x86_64/0.1.1.json",
             {{"body", manifest_for("0.1.2", "/pkg/good", good_sig).dump()}}},
            {"/same.json", {{"body", manifest_for("0.1.1", "/pkg/good", good_sig).dump()}}},
            {"/older.json", {{"body", manifest_for("0.1.0", "/pkg/good", good_sig).dump()}}},
            {"/foreign.json", {{"body", manifest_for("0.1.2", "/pkg/good", foreign_sig).dump()}}},
            {"/tampered.json", {{"body", manifest_for("0.1.2", "/pkg/tampered", good_sig).dump()}}},
            {"/missing.json", {{"body", manifest_for("0.1.2", "/pkg/none", good_sig).dump()}}},
            {"/bad-sig.json", {{"body", manifest_for("0.1.2", "/pkg/good", "%%").dump()}}},
            {"/zip.json", {{"body", single.dump()}}},
            {"/legacy.json", {{"body", legacy.dump()}}},
            {"/relabelled.json",
             {{"body", manifest_for("0.1.2", "/pkg/good", relabelled_sig).dump()}}},
            {"/hash.json", {{"body", manifest_for("0.1.2", "/pkg/hash", relabelled_sig).dump()}}},
            {"/endless-package.json",
             {{"body", manifest_for("0.1.2", "/pkg/endless", good_sig).dump()}}},
            {"/http-package.json", {{"body", over_http.dump()}}},
            {"/package-to-http.json",
             {{"body", manifest_for("0.1.2", "/pkg/to-http", good_sig).dump()}}},
            {"/endless.json", {{"endless", true}}},
            {"/announced-large.json",
             {{"headers", {{"content-length", "2000000"}}}, {"body", "{"}}},
            {"/deb-only.json", {{"body", deb_only.dump()}}},
            {"/bad-date.json", {{"body", bad_date.dump()}}},
            {"/204.json", {{"status", 204}}},
            {"/500.json", {{"status", 500}, {"body", "panne"}}},
            {"/to-http.json",
             {{"status", 302}, {"headers", {{"location", "http://127.0.0.1:9/latest.json"}}}}},
            {"/moved.json", {{"status", 302}, {"headers", {{"location", "latest.json"}}}}},
            {"/loop.json", {{"status", 307}, {"headers", {{"location", "/loop.json"}}}}},
            {"/to-other-origin.json",
             {{"status", 301}, {"headers", {{"location", "https://127.0.0.1:9/latest.json"}}}}},
            // The endpoint's folder is /feed/: its redirects stay inside.
            {"/feed/moved.json", {{"status", 302}, {"headers", {{"location", "/feed/update.json"}}}}},
            {"/feed/update.json", {{"body", manifest_for("0.1.2", "/pkg/good", good_sig).dump()}}},
            {"/feed/out.json", {{"status", 302}, {"headers", {{"location", "/latest.json"}}}}},
            {"/feed/climbing.json", {{"status", 302}, {"headers", {{"location", "/feed/%2E%2E/latest.json"}}}}},
            {"/moved-package.json",
             {{"body", manifest_for("0.1.2", "/pkg/moved", good_sig).dump()}}},
            {"/pkg/moved", {{"status", 308}, {"headers", {{"location", "/pkg/good"}}}}},
            {"/pkg/good", {{"file", "good"}}},
            {"/pkg/tampered", {{"file", "tampered"}}},
            {"/pkg/zip", {{"file", "package.zip"}, {"chunked", true}}},
            {"/pkg/hash", {{"file", "hash"}}},
            {"/pkg/endless", {{"endless", true}}},
            {"/pkg/to-http",
             {{"status", 302}, {"headers", {{"location", "http://127.0.0.1:9/pkg/good"}}}}},
        };
        write_file(d / "routes.json", routes.dump());
        server = new update_server(d);
        ASSERT_NE(server->port(), 0);
    }
    static void TearDownTestSuite() {
        delete server;
        delete release_key;
        delete dir;
    }

    std::string base() const { return "https://127.0.0.1:" + std::to_string(server->port()); }

    // Builds an updater at version 0.1.1 whose installed program is a file reading "old". The
    // adjust callback can change the settings before creation.
    std::unique_ptr<updater> make(std::vector<std::string> endpoints,
                                  const std::function<void(settings&)>& adjust = {}) {
        // Paths get the server's address in front; full URLs pass unchanged, which lets tests use
        // a dead port or plain http.
        for (auto& e : endpoints)
            if (e.starts_with("/")) e = base() + e;
        // Written anew on each call, so a case in a loop does not see what the previous one
        // installed.
        write_file(program.path() / "tavrin", "old");
        settings s{std::move(endpoints),
                   release_key->public_key_base64(),
                   read_file(dir->path() / "ca.pem"),
                   "0.1.1",
                   {"linux", "x86_64", "appimage"},
                   program.path() / "tavrin"};
        if (adjust) adjust(s);
        auto u = updater::create(std::move(s));
        EXPECT_TRUE(u.ok()) << u.message();
        return std::move(u).value();
    }

    std::string installed() const { return read_file(program.path() / "tavrin"); }

    static inline scratch* dir = nullptr;
    static inline signer* release_key = nullptr;
    static inline update_server* server = nullptr;
    // A program file for this machine, as the updater only installs those.
    static inline const std::string good_package = read_file("/bin/true");
    // A shell script is enough here because a ZIP is judged by its entry names, while a bare
    // package must be an ELF program.
    static inline const std::string zipped_program = "#!/bin/sh\necho 'from zip'\n";
    // Not static: googletest builds a new fixture for each test, so tests do not share the
    // installed program.
    scratch program;
};

TEST_F(UpdaterTest, CheckAnswersNullARecordOrTheFailure) {
    const struct {
        std::vector<std::string> endpoints;
        json args;
        const char* outcome;  // "null", a version for a record, or the start of the error
    } cases[] = {
        {{"/same.json"}, json::object(), "null"},
        {{"/204.json", "/latest.json"}, json::object(), "null"},
        {{"/older.json"}, json::object(), "null"},
        {{"/older.json"},
         {{"allowDowngrades", true}},
         "invalid args `allowDowngrades` for command `plugin:updater|check`: downgrades are not allowed"},
        {{"/older.json"}, {{"allowDowngrades", false}}, "null"},
        {{"/latest.json"}, json::object(), "0.1.2"},
        {{"/{{target}}-{{arch}}/%7B%7Bcurrent_version%7D%7D.json"}, json::object(), "0.1.2"},
        {{"/500.json", "/latest.json"}, json::object(), "0.1.2"},
        {{"/500.json", "/nothing-here.json"},
         json::object(),
         "Could not fetch a valid release JSON from the remote"},
        {{"/bad-date.json", "/500.json"}, json::object(), "invalid value for `pub_date`: "},
        {{"/bad-date.json", "/latest.json"}, json::object(), "0.1.2"},
        {{"https://127.0.0.1:9/latest.json"}, json::object(), "Couldn't connect to server"},
        // Redirects: followed hop by hop while each stays in the endpoint's folder.
        {{"/to-http.json"}, json::object(), "url not allowed on the configured scope: http://127.0.0.1:9/latest.json"},
        {{"/to-other-origin.json"}, json::object(), "url not allowed on the configured scope: https://127.0.0.1:9/"},
        {{"/moved.json"}, json::object(), "0.1.2"},
        {{"/feed/moved.json"}, json::object(), "0.1.2"},
        {{"/feed/out.json"}, json::object(), "url not allowed on the configured scope: https://127.0.0.1:"},
        {{"/feed/climbing.json"}, json::object(), "url not allowed on the configured scope: https://127.0.0.1:"},
        {{"/loop.json"}, json::object(), "Maximum (10) redirects followed"},
        {{"/endless.json"},
         json::object(),
         "the update manifest is larger than the limit of 1048576 bytes"},
        {{"/announced-large.json"},
         json::object(),
         "the update manifest is larger than the limit of 1048576 bytes"},
        {{"/endless.json", "/latest.json"}, json::object(), "0.1.2"},
        {{"/latest.json", "http://127.0.0.1:9/latest.json"},
         json::object(),
         "The configured updater endpoint must use a secure protocol like `https`."},
        {{"/deb-only.json"},
         json::object(),
         "None of the fallback platforms `[\"linux-x86_64-appimage\", \"linux-x86_64\"]` were "
         "found in the response `platforms` object"},
        {{"/deb-only.json"},
         {{"target", "linux-x86_64-deb"}},
         "invalid args `target` for command `plugin:updater|check`: unknown updater target "
         "`linux-x86_64-deb`"},
        {{"/deb-only.json"},
         {{"target", "linux-x86_64"}},
         "None of the fallback platforms `[\"linux-x86_64\"]` were found"},
        {{"/latest.json"}, {{"target", "linux-x86_64"}}, "0.1.2"},
        {{"/latest.json"},
         {{"proxy", "http://127.0.0.1:9"}},
         "proxy not allowed on the configured scope: http://127.0.0.1:9"},
        {{"/latest.json"},
         {{"timeout", "soon"}},
         "invalid args `timeout` for command `plugin:updater|check`: invalid type: string "
         "\"soon\", expected u64"},
        {{"/latest.json"},
         {{"headers", json::array({json::array({"X-A", "1\r\nX-Injected: 1"})})}},
         "invalid args `headers` for command `plugin:updater|check`: invalid HTTP header `X-A`"},
    };
    for (const auto& c : cases) {
        const auto u = make(c.endpoints);
        const auto a = run_command(*u, &updater::check, "check", c.args);
        const std::string what = c.endpoints.front() + " " + c.args.dump();
        const std::string outcome = c.outcome;
        if (outcome == "null") {
            ASSERT_TRUE(a.value.ok()) << what << ": " << a.value.message();
            EXPECT_TRUE(a.value->is_null()) << what;
        } else if (std::isdigit(static_cast<unsigned char>(outcome[0]))) {
            ASSERT_TRUE(a.value.ok()) << what << ": " << a.value.message();
            EXPECT_EQ((*a.value)["version"], outcome) << what;
            EXPECT_EQ((*a.value)["currentVersion"], "0.1.1");
        } else {
            ASSERT_FALSE(a.value.ok()) << what;
            EXPECT_TRUE(a.value.message().starts_with(outcome))
                << what << ": " << a.value.message();
        }
    }
}

TEST_F(UpdaterTest, RecordCarriesTheManifest) {
    const auto u = make({"/latest.json"});
    const auto a = run_command(*u, &updater::check, "check", json::object());
    ASSERT_TRUE(a.value.ok()) << a.value.message();
    const json& record = *a.value;
    EXPECT_TRUE(record["rid"].is_number_unsigned());
    EXPECT_EQ(record["date"], "2025-03-04T09:15:02Z");
    EXPECT_EQ(record["body"], "Corrections");
    // The raw manifest is passed on whole, and its URL shows the server's address where the route
    // file had BASE.
    EXPECT_EQ(record["rawJson"]["platforms"]["linux-x86_64"]["url"], base() + "/pkg/good");
}

TEST_F(UpdaterTest, CheckSendsAcceptUserAgentAndTheCallersHeaders) {
    const auto u = make({"/echo-headers.json"});
    const auto a = run_command(*u, &updater::check, "check",
                               {{"headers", json::array({json::array({"X-Tenant", "acme"})})}});
    ASSERT_TRUE(a.value.ok()) << a.value.message();
    // The server returns the headers it received as the release notes, which the record exposes as
    // body. Their names arrive in lower case.
    const json seen = json::parse((*a.value)["body"].get<std::string>());
    EXPECT_EQ(seen["accept"], "application/json");
    EXPECT_TRUE(seen["user-agent"].get<std::string>().starts_with("TAVRIN-updater/"));
    EXPECT_EQ(seen["x-tenant"], "acme");
}

TEST_F(UpdaterTest, DownloadAndInstallPutsOnlyVerifiedPackagesInPlace) {
    const auto legacy_accepted = [](settings& s) { s.accept_legacy_signatures = true; };
    const auto small_limit = [](settings& s) { s.max_package_bytes = 1000; };
    const struct {
        const char* endpoint;
        std::string program_after;
        const char* error;  // start of the failure; empty when installed
        std::function<void(settings&)> adjust = {};
    } cases[] = {
        {"/latest.json", good_package, ""},
        {"/zip.json", zipped_program, ""},
        {"/legacy.json", "old",
         "the update package is not trusted: its signature uses minisign's legacy algorithm"},
        {"/legacy.json", zipped_program, "", legacy_accepted},
        // A genuine prehashed signature relabelled as legacy, over the package or its hash.
        {"/relabelled.json", "old", "the update package is not trusted: its signature uses"},
        {"/hash.json", "old", "the update package is not trusted: its signature uses"},
        {"/relabelled.json", "old",
         "the update package is not trusted: the package signature does not match",
         legacy_accepted},
        {"/hash.json", "old", "the update package is neither a program for this machine",
         legacy_accepted},
        {"/latest.json", "old", "the update package is larger than the limit of 1000 bytes",
         small_limit},
        {"/endless-package.json", "old",
         "the update package is larger than the limit of 1000 bytes", small_limit},
        {"/http-package.json", "old",
         "The update package URL must use a secure protocol like `https`."},
        {"/package-to-http.json", "old", "url not allowed on the configured scope: http://127.0.0.1:9/pkg/good"},
        {"/moved-package.json", good_package, ""},
        {"/foreign.json", "old",
         "the update package is not trusted: the package was signed with key"},
        {"/tampered.json", "old",
         "the update package is not trusted: the package signature does not match"},
        {"/missing.json", "old", "Download request failed with status: 404"},
        {"/bad-sig.json", "old", "The update signature could not be decoded"},
    };
    for (const auto& c : cases) {
        const auto u = make({c.endpoint}, c.adjust);
        const auto record = run_command(*u, &updater::check, "check", json::object());
        ASSERT_TRUE(record.value.ok()) << c.endpoint << ": " << record.value.message();
        const auto a =
            run_command(*u, &updater::download_and_install, "download_and_install",
                        {{"rid", (*record.value)["rid"]}, {"onEvent", {{"$channel", 7u}}}});
        if (*c.error == '\0') {
            ASSERT_TRUE(a.value.ok()) << c.endpoint << ": " << a.value.message();
            EXPECT_TRUE(a.value->is_null());
        } else {
            ASSERT_FALSE(a.value.ok()) << c.endpoint;
            EXPECT_TRUE(a.value.message().starts_with(c.error)) << a.value.message();
            // Refused beyond the limit: the transfer stopped before its end.
            if (std::string_view(c.error).find("larger than") != std::string_view::npos) {
                for (const auto& e : a.events) EXPECT_NE(e["event"], "Finished") << c.endpoint;
            }
        }
        EXPECT_EQ(installed(), c.program_after) << c.endpoint;
    }
}

TEST_F(UpdaterTest, DownloadReportsStartProgressAndEnd) {
    const struct {
        const char* endpoint;
        // Null for the ZIP, which is served chunked and therefore without an announced length.
        json content_length;
        std::size_t size;
    } cases[] = {
        {"/latest.json", good_package.size(), good_package.size()},
        {"/zip.json", nullptr, read_file(dir->path() / "package.zip").size()},
    };
    for (const auto& c : cases) {
        const auto u = make({c.endpoint});
        const auto record = run_command(*u, &updater::check, "check", json::object());
        ASSERT_TRUE(record.value.ok()) << record.value.message();
        const auto a =
            run_command(*u, &updater::download, "download",
                        {{"rid", (*record.value)["rid"]}, {"onEvent", {{"$channel", 7u}}}});
        ASSERT_TRUE(a.value.ok()) << a.value.message();
        // The smallest complete sequence is Started, one Progress and Finished.
        ASSERT_GE(a.events.size(), 3u);
        EXPECT_EQ(a.events.front(),
                  json({{"event", "Started"}, {"data", {{"contentLength", c.content_length}}}}));
        EXPECT_EQ(a.events.back(), json({{"event", "Finished"}}));
        std::size_t received = 0;
        // Skips the first and last event: with 5 events, i runs over 1, 2 and 3. The chunk lengths
        // must add up to the package size, so a lost or repeated chunk shows.
        for (std::size_t i = 1; i + 1 < a.events.size(); ++i) {
            EXPECT_EQ(a.events[i]["event"], "Progress");
            received += a.events[i]["data"]["chunkLength"].get<std::size_t>();
        }
        EXPECT_EQ(received, c.size) << c.endpoint;
        EXPECT_EQ(installed(), "old");  // downloading alone installs nothing

        // Install takes two handles, the update's from check and the package's from download.
        const auto done =
            run_command(*u, &updater::install, "install",
                        {{"updateRid", (*record.value)["rid"]}, {"bytesRid", *a.value}});
        ASSERT_TRUE(done.value.ok()) << done.value.message();
        EXPECT_NE(installed(), "old");
        const auto again =
            run_command(*u, &updater::install, "install",
                        {{"updateRid", (*record.value)["rid"]}, {"bytesRid", *a.value}});
        EXPECT_FALSE(again.value.ok());  // the package handle ends with its installation
    }
}

TEST_F(UpdaterTest, DownloadRefusesUnknownHandlesAndMissingChannels) {
    const auto u = make({"/latest.json"});
    const struct {
        // The updater is fresh and has checked nothing, so handle 99 cannot exist.
        json args;
        const char* error;
    } cases[] = {
        {{{"rid", 99}, {"onEvent", {{"$channel", 7u}}}}, "no pending update has the handle 99"},
        {{{"onEvent", {{"$channel", 7u}}}},
         "invalid args `rid` for command `plugin:updater|download`: command "
         "plugin:updater|download missing required key rid"},
    };
    for (const auto& c : cases) {
        const auto a = run_command(*u, &updater::download, "download", c.args);
        ASSERT_FALSE(a.value.ok());
        EXPECT_EQ(a.value.message(), c.error);
    }
    const auto record = run_command(*u, &updater::check, "check", json::object());
    ASSERT_TRUE(record.value.ok());
    // A valid handle without a channel fails on the missing onEvent, and not on the update.
    const auto a =
        run_command(*u, &updater::download, "download", {{"rid", (*record.value)["rid"]}});
    EXPECT_EQ(a.value.message(),
              "invalid args `onEvent` for command `plugin:updater|download`: command "
              "plugin:updater|download missing required key onEvent");
    // The refused download leaves the record pending: the first close still finds it, the second
    // does not.
    EXPECT_TRUE(u->close((*record.value)["rid"]));
    EXPECT_FALSE(u->close((*record.value)["rid"]));
}

// The page names a proxy on a listening loopback port: every command refuses it before
// anything connects there.
TEST_F(UpdaterTest, PageProxyOutsideTheEndpointReachesNothing) {
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof addr;
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&addr), length), 0);
    ASSERT_EQ(listen(listener, 8), 0);
    getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &length);
    fcntl(listener, F_SETFL, O_NONBLOCK);
    const std::string proxy = "http://user:secret@127.0.0.1:" + std::to_string(ntohs(addr.sin_port));

    const auto u = make({"/latest.json"});
    const auto record = run_command(*u, &updater::check, "check", json::object());
    ASSERT_TRUE(record.value.ok()) << record.value.message();
    const json rid = (*record.value)["rid"];
    const struct {
        void (updater::*command)(bridge::call);
        const char* name;
        json args;
    } calls[] = {
        {&updater::check, "check", {{"proxy", proxy}}},
        {&updater::download, "download", {{"rid", rid}, {"onEvent", {{"$channel", 7u}}}, {"proxy", proxy}}},
        {&updater::download_and_install,
         "download_and_install",
         {{"rid", rid}, {"onEvent", {{"$channel", 7u}}}, {"proxy", proxy}}},
    };
    for (const auto& c : calls) {
        const auto a = run_command(*u, c.command, c.name, c.args);
        ASSERT_FALSE(a.value.ok()) << c.name;
        EXPECT_EQ(a.value.message(), "proxy not allowed on the configured scope: " + proxy) << c.name;
        EXPECT_TRUE(a.events.empty()) << c.name;
    }
    EXPECT_LT(accept(listener, nullptr, nullptr), 0);
    close(listener);
    EXPECT_EQ(installed(), "old");
}

// The updater goes away while a package streams in for ever: the transfer ends and the call
// hears why, instead of waiting on.
TEST_F(UpdaterTest, EndingTheUpdaterStopsADownloadUnderWay) {
    auto u = make({"/endless-package.json"});
    const auto record = run_command(*u, &updater::check, "check", json::object());
    ASSERT_TRUE(record.value.ok()) << record.value.message();
    std::promise<result<json>> done;
    std::promise<void> streaming;
    auto once = std::make_shared<std::once_flag>();
    bridge::call c;
    c.command = "plugin:updater|download";
    c.args = {{"rid", (*record.value)["rid"]}, {"onEvent", {{"$channel", 7u}}}};
    c.respond = [&done](result<json> r) { done.set_value(std::move(r)); };
    c.emit = [&streaming, once](std::uint64_t, const bridge::channel_message& m) {
        if (json::parse(m.text())["event"] == "Progress") std::call_once(*once, [&] { streaming.set_value(); });
    };
    u->download(std::move(c));
    ASSERT_EQ(streaming.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready);
    u.reset();
    auto answer = done.get_future();
    ASSERT_EQ(answer.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    const auto r = answer.get();
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.message(), "the update was stopped");
}

// An unusable key is reported when the updater is created, before any endpoint has to answer.
TEST(UpdaterCreate, RefusesAKeyThatIsNotAMinisignPublicKey) {
    for (const char* key : {"", "not base64!", "dW50cnVzdGVkIGNvbW1lbnQ6IHgKbm9wZQo="}) {
        settings s{{"https://h/u.json"}, key, "", "0.1.1", {"linux", "x86_64", "appimage"}, "/x"};
        EXPECT_FALSE(updater::create(std::move(s)).ok()) << key;
    }
    // The key this build was made with.
    EXPECT_TRUE(updater::create().ok());
}

}  // namespace
}  // namespace tavrin::updater
