// A stand-in for the Windows program in the tests of its installer package and of an update
// under Wine, where the real program stops at the missing web-view runtime. Each start
// appends one line to com.tavrin.app\standin-runs.txt in the user's Local AppData — its
// version, its own path and its arguments — then ends. Started as
//   tavrin.exe --update <endpoint>
// it first does what the client's start-up routine does, against that endpoint: asks the
// updater for a newer release, downloads it and installs it; the updater ends the process
// once the installer is started, and the installer starts the new version with the same
// arguments. Whatever stops the update is appended too.
#include <windows.h>
// After windows.h:
#include <shellapi.h>

#include <future>
#include <fstream>
#include <string>
#include <vector>

#include <deployment.hpp>

#include "core/paths.hpp"
#include "core/windows.wide.hpp"
#include "updater/updater.hpp"

namespace {

using namespace tavrin;
using bridge::json;

std::vector<std::string> arguments() {
    int count = 0;
    LPWSTR* argv = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    std::vector<std::string> args;
    for (int i = 0; argv && i < count; ++i) args.push_back(wide::to_utf8(argv[i]).value_or("?"));
    ::LocalFree(argv);
    return args;
}

void record(const std::string& line) {
    std::ofstream(paths::user_data_dir() / L"standin-runs.txt", std::ios::app | std::ios::binary) << line << "\n";
}

// One updater command, answered from the HTTP engine's thread.
result<json> run(updater::updater& u, void (updater::updater::*command)(bridge::call), json args) {
    std::promise<result<json>> answer;
    bridge::call c;
    c.args = std::move(args);
    c.respond = [&answer](result<json> r) { answer.set_value(std::move(r)); };
    c.emit = [](std::uint64_t, const bridge::channel_message&) {};
    auto done = answer.get_future();
    (u.*command)(std::move(c));
    return done.get();
}

std::string update_from(const std::string& endpoint) {
    auto u = updater::updater::create({{endpoint},
                                       std::string(deployment::updater_pubkey),
                                       std::string(deployment::update_ca),
                                       TAVRIN_STANDIN_VERSION,
                                       updater::current_platform(),
                                       updater::running_executable()});
    if (!u) return "update refused: " + u.message();
    auto release = run(**u, &updater::updater::check, json::object());
    if (!release) return "update check failed: " + release.message();
    if (release->is_null()) return "no newer release";
    auto installed = run(**u, &updater::updater::download_and_install,
                         {{"rid", (*release)["rid"]}, {"onEvent", {{"$channel", 1u}}}});
    return installed ? "the update returned without ending the process" : "update failed: " + installed.message();
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    const auto args = arguments();
    std::string line = TAVRIN_STANDIN_VERSION;
    for (const auto& a : args) line += " " + a;
    record(line);
    if (args.size() == 3 && args[1] == "--update") record(update_from(args[2]));
    return 0;
}
