#pragma once
// For tests that work with real files: a fresh folder of the test's own, removed after it,
// and whole files read and written as bytes.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <string_view>

namespace tavrin::test_files {

namespace fs = std::filesystem;

inline std::string read_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

inline void write_file(const fs::path& p, std::string_view content) {
    std::ofstream(p, std::ios::binary) << content;
}

// A new folder in the temporary folder, named `prefix` and a random number.
class scratch {
  public:
    explicit scratch(const fs::path& prefix = "tavrin-test-") {
        std::random_device random;
        do path_ = fs::temp_directory_path() / (prefix.native() + fs::path(std::to_string(random())).native());
        while (!fs::create_directory(path_));
    }
    ~scratch() {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    scratch(const scratch&) = delete;
    scratch& operator=(const scratch&) = delete;
    const fs::path& path() const { return path_; }

  private:
    fs::path path_;
};

// A test fixture whose tests each get a scratch folder in `dir`.
class in_scratch : public ::testing::Test {
  protected:
    scratch folder_;
    const fs::path dir = folder_.path();
};

}  // namespace tavrin::test_files
