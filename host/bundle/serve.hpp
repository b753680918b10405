#pragma once
// Answers the web view's requests to the app origin from the bundle.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "bundle/bundle.hpp"
#include "config/csp.hpp"
#include "core/result.hpp"

namespace tavrin::bundle {

struct response {
    std::vector<std::uint8_t> body;
    std::string_view mime;
    // The "Content-Security-Policy" header; HTML documents only.
    std::optional<std::string> policy;
};

// "/rental/leases/" → "rental/leases"; "/" and "" → "index.html"; "%20" → " ".
std::string lookup_path(std::string_view request_path);

class server {
  public:
    // Builds each HTML document's policy once, here.
    server(const bundle& files, const config::policy& configured);

    // The first hit of: the path, the path + ".html", the path + "/index.html",
    // "index.html". Fails with "asset not found: <path>" when even that is missing.
    [[nodiscard]] result<response> serve(std::string_view request_path) const;

  private:
    const bundle& files_;
    std::unordered_map<std::string_view, std::string> document_policies_;
};

}  // namespace tavrin::bundle
