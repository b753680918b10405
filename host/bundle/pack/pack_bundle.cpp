// Build tool: packs the client's build output into the program.
//
//   tavrin_pack_bundle <dist folder> <output folder>
//
// Writes bundle_data.bin (every file brotli-compressed at quality 11, back to back), the
// two ways of linking that file into the program — bundle_blob.S (an assembler include, for
// ELF) and bundle_blob.rc (a Windows resource) — and bundle_index.cpp (keys, offsets, sizes,
// the SHA-256 source of every script and each HTML file's inline-script digests).
// Outputs are rewritten only when their content changes, so an unchanged client does not
// relink the program.

#include <brotli/encode.h>
#include <openssl/sha.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "core/base64.hpp"

namespace fs = std::filesystem;
using bytes = std::vector<std::uint8_t>;

namespace {

bytes read_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return bytes(std::istreambuf_iterator<char>(in), {});
}

void write_if_changed(const fs::path& p, const std::string& content) {
    if (fs::exists(p)) {
        const auto old = read_file(p);
        if (old.size() == content.size() && std::equal(old.begin(), old.end(), content.begin())) return;
    }
    std::ofstream(p, std::ios::binary) << content;
}

std::string sha256_source(std::string_view content) {
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(content.data()), content.size(), digest);
    return "'sha256-" + tavrin::base64::encode(std::span<const std::uint8_t>(digest, sizeof digest)) + "'";
}

bytes compress(const bytes& input) {
    std::size_t size = BrotliEncoderMaxCompressedSize(input.size());
    if (size == 0) size = input.size() + 1024;
    bytes out(size);
    if (!BrotliEncoderCompress(BROTLI_MAX_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, input.size(),
                               input.data(), &size, out.data()))
        throw std::runtime_error("brotli compression failed");
    out.resize(size);
    return out;
}

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

// Inline scripts are <script> elements without a src attribute; their text is hashed as
// written, which is what the browser hashes.
std::vector<std::string> inline_script_digests(const std::string& html) {
    std::vector<std::string> out;
    const std::string lowered = lower(html);
    std::size_t pos = 0;
    while ((pos = lowered.find("<script", pos)) != std::string::npos) {
        const auto tag_end = lowered.find('>', pos);
        if (tag_end == std::string::npos) break;
        const auto close = lowered.find("</script", tag_end);
        if (close == std::string::npos) break;
        const std::string tag = lowered.substr(pos, tag_end - pos);
        const bool has_src = tag.find(" src=") != std::string::npos || tag.find("\tsrc=") != std::string::npos ||
                             tag.find("\nsrc=") != std::string::npos;
        if (!has_src) out.push_back(sha256_source(std::string_view(html).substr(tag_end + 1, close - tag_end - 1)));
        pos = close;
    }
    return out;
}

std::string cpp_string(std::string_view s) {
    std::string out = "\"";
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c >= 0x7f) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\%03o", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

struct packed {
    std::string key;
    std::size_t offset, compressed_size, size;
    std::vector<std::string> inline_digests;
};

}  // namespace

int main(int argc, char** argv) try {
    if (argc != 3) {
        std::cerr << "usage: tavrin_pack_bundle <dist folder> <output folder>\n";
        return 2;
    }
    const fs::path dist = argv[1], out = argv[2];
    if (!fs::exists(dist / "index.html")) {
        std::cerr << "pack_bundle: " << dist << " has no index.html; build the client first\n";
        return 1;
    }
    fs::create_directories(out);

    std::vector<fs::path> files;
    for (const auto& e : fs::recursive_directory_iterator(dist))
        if (e.is_regular_file()) files.push_back(e.path());
    std::sort(files.begin(), files.end());

    std::string blob;
    std::vector<packed> entries;
    std::vector<std::string> script_digests;
    for (const auto& f : files) {
        const std::string key = "/" + fs::relative(f, dist).generic_string();
        const bytes content = read_file(f);
        const std::string_view text(reinterpret_cast<const char*>(content.data()), content.size());
        packed p{key, blob.size(), 0, content.size(), {}};
        if (key.ends_with(".js") || key.ends_with(".mjs")) script_digests.push_back(sha256_source(text));
        if (key.ends_with(".html")) p.inline_digests = inline_script_digests(std::string(text));
        const bytes compressed = compress(content);
        p.compressed_size = compressed.size();
        blob.append(compressed.begin(), compressed.end());
        entries.push_back(std::move(p));
    }

    // Only integers and string views: the tables are constant-initialised, so neither the
    // compiler nor the program's start pays per file.
    std::ostringstream index;
    index << "// Generated by tavrin_pack_bundle. Do not edit.\n"
             "#include <vector>\n\n"
             "#include \"bundle/bundle.hpp\"\n"
             "#include \"bundle/embedded/blob.hpp\"\n\n"
             "namespace tavrin::bundle {\nnamespace {\n\n"
             "struct packed_file {\n    std::string_view key;\n    std::size_t offset, compressed_size, size, "
             "inline_first, inline_count;\n};\n\n";
    std::vector<std::string> inline_sources;
    index << "constexpr packed_file files[] = {\n";
    for (const auto& e : entries) {
        index << "    {" << cpp_string(e.key) << ", " << e.offset << ", " << e.compressed_size << ", " << e.size << ", "
              << inline_sources.size() << ", " << e.inline_digests.size() << "},\n";
        inline_sources.insert(inline_sources.end(), e.inline_digests.begin(), e.inline_digests.end());
    }
    index << "};\n\nconstexpr std::string_view inline_digests[] = {\n";
    for (const auto& d : inline_sources) index << "    " << cpp_string(d) << ",\n";
    if (inline_sources.empty()) index << "    \"\",\n";
    index << "};\n\nconstexpr std::string_view script_digests[] = {\n";
    for (const auto& d : script_digests) index << "    " << cpp_string(d) << ",\n";
    if (script_digests.empty()) index << "    \"\",\n";
    index << "};\n\n"
             "// A blob shorter than the index says (a damaged program file) gives an empty bundle,\n"
             "// never a read past its end.\n"
             "std::vector<asset> unpack() {\n"
             "    const std::span<const std::uint8_t> blob = embedded_blob();\n"
             "    std::vector<asset> out;\n"
             "    if (blob.size() < " << blob.size() << "u) return out;\n"
             "    out.reserve(std::size(files));\n"
             "    for (const auto& f : files)\n"
             "        out.push_back({f.key, blob.subspan(f.offset, f.compressed_size), f.size,\n"
             "                       std::span(inline_digests + f.inline_first, f.inline_count)});\n"
             "    return out;\n}\n\n}  // namespace\n\n"
             "const bundle& embedded() {\n"
             "    static const std::vector<asset> assets = unpack();\n"
             "    static const bundle files_by_key(assets, std::span(script_digests, "
          << script_digests.size()
          << "));\n"
             "    return files_by_key;\n}\n\n}  // namespace tavrin::bundle\n";

    write_if_changed(out / "bundle_data.bin", blob);
    write_if_changed(out / "bundle_index.cpp", index.str());
    write_if_changed(out / "bundle_blob.S",
                     "    .section .rodata\n    .global tavrin_bundle_blob\n    .global tavrin_bundle_blob_end\n"
                     "    .balign 16\ntavrin_bundle_blob:\n    .incbin \"" +
                         (out / "bundle_data.bin").string() +
                         "\"\ntavrin_bundle_blob_end:\n    .byte 0\n    .section .note.GNU-stack,\"\",@progbits\n");
    // windres reads the file at link time; forward slashes need no escaping.
    write_if_changed(out / "bundle_blob.rc",
                     "TAVRIN_BUNDLE RCDATA \"" + (out / "bundle_data.bin").generic_string() + "\"\n");
    std::cout << "bundle: " << entries.size() << " files, " << script_digests.size() << " scripts, " << blob.size()
              << " bytes compressed\n";
    return 0;
} catch (const std::exception& e) {
    std::cerr << "pack_bundle: " << e.what() << "\n";
    return 1;
}
