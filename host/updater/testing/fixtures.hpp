#pragma once
// Fixtures shared by the updater's tests: scratch folders, minisign key pairs made with
// the minisign tool, ZIP archives made with libzip.

#include <gtest/gtest.h>
#include <zip.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "core/base64.hpp"
#include "core/testing/files.hpp"
#include "core/utf8_path.hpp"

namespace tavrin::updater::testing {

namespace fs = std::filesystem;
using bytes = std::vector<std::uint8_t>;

inline bytes to_bytes(std::string_view s) {
    return bytes(s.begin(), s.end());
}

using test_files::read_file;
using test_files::scratch;
using test_files::write_file;

inline void run(const std::string& command) {
    ASSERT_EQ(std::system((command + " >/dev/null 2>&1").c_str()), 0) << command;
}

// A minisign key pair in its own folder.
class signer {
  public:
    signer() {
        run("minisign -G -W -p " + (dir_.path() / "key.pub").string() + " -s " +
            (dir_.path() / "key.sec").string());
    }
    std::string public_key_file() const { return read_file(dir_.path() / "key.pub"); }
    std::string public_key_base64() const {
        const std::string file = public_key_file();
        return base64::encode(to_bytes(file));
    }
    // The text of the ".sig" file for `data`.
    std::string sign(std::string_view data, bool legacy = false,
                     const std::string& trusted = "release") const {
        const auto file = dir_.path() / "data";
        write_file(file, data);
        run("minisign -S " + std::string(legacy ? "-l " : "") + "-s " +
            (dir_.path() / "key.sec").string() + " -t '" + trusted + "' -m " + file.string());
        return read_file(file.string() + ".minisig");
    }

  private:
    scratch dir_;
};

// An archive holding `entries` (name, content); names ending in "/" are folders.
inline std::string make_zip(const std::vector<std::pair<std::string, std::string>>& entries) {
    scratch dir;
    const auto path = dir.path() / "a.zip";
    int error = 0;
    // libzip takes the name as UTF-8 on every platform.
    zip_t* z = zip_open(utf8_path(path).c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    for (const auto& [name, content] : entries) {
        if (name.ends_with('/')) {
            zip_dir_add(z, name.c_str(), ZIP_FL_ENC_UTF_8);
            continue;
        }
        zip_source_t* s = zip_source_buffer(z, content.data(), content.size(), 0);
        zip_file_add(z, name.c_str(), s, ZIP_FL_ENC_UTF_8);
    }
    zip_close(z);
    return read_file(path);
}

}  // namespace tavrin::updater::testing
