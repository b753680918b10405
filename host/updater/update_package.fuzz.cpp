// Update packages before installation: the kind check (program file or ZIP archive holding
// one) and the names of ZIP entries. The first byte chooses the input's form: 0 takes the
// rest as the package itself; otherwise the rest is a list of entry names, one a line,
// built into a ZIP archive in memory, so that the fuzzer reaches the names quickly.
#include <zip.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "updater/platform.hpp"
#include "updater/zip_package.hpp"

namespace {

std::vector<std::uint8_t> zip_of(std::string_view names) {
    std::vector<std::uint8_t> bytes;
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    if (!buffer) return bytes;
    zip_t* archive = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
    if (!archive) {
        zip_source_free(buffer);
        zip_error_fini(&error);
        return bytes;
    }
    zip_source_keep(buffer);  // the archive's closing must leave us the written bytes
    {
        std::vector<std::string> owned;
        for (std::size_t at = 0; at <= names.size();) {
            const auto end = std::min(names.find('\n', at), names.size());
            owned.emplace_back(names.substr(at, end - at));
            at = end + 1;
        }
        for (const auto& name : owned) {
            zip_source_t* content = zip_source_buffer(archive, name.data(), name.size(), 0);
            const zip_int64_t index =
                content ? zip_file_add(archive, name.c_str(), content, ZIP_FL_ENC_RAW) : -1;
            if (index < 0) {
                if (content) zip_source_free(content);
                continue;
            }
            // Stored, not deflated: the names are what is under test.
            zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0);
        }
        if (zip_close(archive) < 0) zip_discard(archive);
    }
    zip_stat_t stat;
    if (zip_source_open(buffer) == 0) {
        if (zip_source_stat(buffer, &stat) == 0 && (stat.valid & ZIP_STAT_SIZE)) {
            bytes.resize(stat.size);
            if (zip_source_read(buffer, bytes.data(), bytes.size()) != static_cast<zip_int64_t>(bytes.size()))
                bytes.clear();
        }
        zip_source_close(buffer);
    }
    zip_source_free(buffer);
    zip_error_fini(&error);
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tavrin::updater;
    if (size == 0) return 0;
    const std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
    const auto package = data[0] == 0 ? std::vector<std::uint8_t>(rest.begin(), rest.end()) : zip_of(rest);
    (void)check_package_kind(package);
    const auto names = entry_names(package);
    if (!names) return 0;
    // Every name let through lands inside the extraction folder.
    const std::filesystem::path folder = "/extract";
    for (const auto& name : *names) {
        const auto landed = (folder / name).lexically_normal();
        const auto inside = landed.lexically_relative(folder);
        if (inside.empty() || *inside.begin() == "..") __builtin_trap();
    }
    return 0;
}
