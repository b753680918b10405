#pragma once
// The front-end bundle: every file of the client's build, brotli-compressed, keyed by its
// absolute path ("/index.html", "/assets/…"), with the digests the page's policy needs.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <unordered_map>

namespace tavrin::bundle {

struct asset {
    std::string_view key;
    std::span<const std::uint8_t> compressed;
    std::size_t size;  // decompressed
    // 'sha256-…' sources of the document's inline scripts (HTML files only).
    std::span<const std::string_view> inline_script_digests;
};

class bundle {
  public:
    bundle(std::span<const asset> assets, std::span<const std::string_view> script_digests);

    // nullptr when no file has that key.
    [[nodiscard]] const asset* find(std::string_view key) const;
    [[nodiscard]] std::span<const asset> assets() const { return assets_; }
    // 'sha256-…' sources of every script file.
    [[nodiscard]] std::span<const std::string_view> script_digests() const { return script_digests_; }

  private:
    std::span<const asset> assets_;
    std::span<const std::string_view> script_digests_;
    std::unordered_map<std::string_view, const asset*> by_key_;
};

// The bundle linked into the program (defined by the generated index).
const bundle& embedded();

}  // namespace tavrin::bundle
