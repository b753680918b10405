// The page scripts' side of the wire (page_wire.js, as the host embeds it) against the
// host's: the constants the host was built with and its Base64. Run in Node, the JavaScript
// engine at hand here (a Windows test run, under Wine, has none: hence linux.*).
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "bridge/page_prelude.hpp"
#include "bridge/page_script.hpp"
#include "bridge/wire.hpp"
#include "core/base64.hpp"

namespace tavrin::bridge {

std::string_view page_wire_body();

namespace {

using json = nlohmann::json;

// Byte values of the lengths where Base64 changes shape, every byte value, and one large
// enough to take the page's loop through more than one of its pieces.
std::vector<std::vector<std::uint8_t>> samples() {
    std::vector<std::vector<std::uint8_t>> out;
    for (std::size_t n : {0, 1, 2, 3, 4, 5}) out.emplace_back(n, static_cast<std::uint8_t>(0xfb + n));
    std::vector<std::uint8_t> every(256);
    for (std::size_t i = 0; i < every.size(); ++i) every[i] = static_cast<std::uint8_t>(i);
    out.push_back(every);
    std::vector<std::uint8_t> large(0x8000 * 2 + 7);
    for (std::size_t i = 0; i < large.size(); ++i) large[i] = static_cast<std::uint8_t>(i * 131 + 17);
    out.push_back(large);
    return out;
}

// Runs `script` in Node and answers what it printed.
std::string run_node(const std::string& script) {
    const auto file = std::filesystem::temp_directory_path() / ("tavrin-page-wire-" + std::to_string(::getpid()) + ".js");
    std::ofstream(file) << script;
    std::string out;
    if (FILE* node = ::popen(("node " + file.string() + " 2>&1").c_str(), "r")) {
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, node)) > 0;) out.append(buffer, n);
        ::pclose(node);
    }
    std::filesystem::remove(file);
    return out;
}

TEST(PageWire, ThePageScriptsAndTheHostAgree) {
    json inputs = json::array();
    json host_encoded = json::array();
    for (const auto& bytes : samples()) {
        inputs.push_back(bytes);
        host_encoded.push_back(base64::encode(bytes));
    }
    // Both of the page's ways: the engine's own Base64 where it has one, then the loops.
    const std::string script = std::string(page_wire_body()) + R"js(
const inputs = )js" + inputs.dump() + R"js(;
const hostEncoded = )js" + host_encoded.dump() + R"js(;
const run = () => ({
  encoded: inputs.map((bytes) => toBase64(Uint8Array.from(bytes))),
  decoded: hostEncoded.map((text) => Array.from(fromBase64(text))),
});
const own = run();
delete Uint8Array.prototype.toBase64;
delete Uint8Array.fromBase64;
const loops = run();
const scripts = )js" + json::array({std::string(page_script()), page_prelude("tavrin://localhost")}).dump() +
                               R"js(;
for (const text of scripts) new Function(text);  // both parse, with the wire's head inside
console.log(JSON.stringify({ wire: WIRE, own, loops }));
)js";
    const std::string printed = run_node(script);
    const json heard = json::parse(printed, nullptr, false);
    ASSERT_FALSE(heard.is_discarded()) << printed;

    const json host_wire = {{"failureAnswer", wire::failure_answer},   {"jsonAnswer", wire::json_answer},
                            {"bytesAnswer", wire::bytes_answer},       {"maxAttachedArrays", wire::max_attached_arrays},
                            {"maxAttachedBytes", wire::max_attached_bytes}, {"largeBytesFrom", wire::large_bytes_from}};
    EXPECT_EQ(heard["wire"], host_wire);
    for (const char* way : {"own", "loops"}) {
        EXPECT_EQ(heard[way]["encoded"], host_encoded) << way;
        EXPECT_EQ(heard[way]["decoded"], inputs) << way;
    }
}

}  // namespace
}  // namespace tavrin::bridge
