#include "shell/shell_open.hpp"

#include <array>

#include "bridge/args.hpp"

namespace tavrin::shell {
namespace {

bool is_word(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

}  // namespace

// The scope's pattern read by hand, in constant time: one of the prefixes, a word
// character (\w+ may stop after it), then at least one character other than a line break
// (.+ needs one). A regular-expression engine that backtracks by recursion overflowed the
// stack here on long links.
bool in_open_scope(std::string_view path) {
    if (path.size() > max_open_path_bytes) return false;
    static constexpr std::array<std::string_view, 4> prefixes{"mailto:", "tel:", "http://", "https://"};
    for (const auto prefix : prefixes) {
        if (!path.starts_with(prefix) || path.size() < prefix.size() + 2) continue;
        const char after = path[prefix.size() + 1];
        if (is_word(path[prefix.size()]) && after != '\n' && after != '\r') return true;
    }
    return false;
}

namespace {

// The link, inside the scope.
result<std::string> read_open_path(const bridge::call& c) {
    auto path = bridge::string_arg(c, "path");
    if (!path) return path;
    if (path->size() > max_open_path_bytes)
        return fail("Scoped command argument at position 0 was found, but is longer than " +
                    std::to_string(max_open_path_bytes) + " bytes");
    if (!in_open_scope(*path))
        return fail("Scoped command argument at position 0 was found, but failed regex validation " +
                    std::string(open_scope));
    return path;
}

}  // namespace

bridge::command_row open_command(opener open) {
    return bridge::command_row::make("plugin:shell|open", bridge::admits::in("main"), bridge::runs_on::ui,
                                     read_open_path, [open = std::move(open)](std::string path, bridge::call c) {
                                         auto opened = open(path);
                                         if (!opened) return c.respond(opened.take_error());
                                         c.respond(bridge::json(nullptr));
                                     });
}

std::string_view link_interceptor_script() {
    return R"js((() => {
  const install = () => {
    document.body.addEventListener('click', (event) => {
      let element = event.target;
      while (element && element.nodeType === Node.ELEMENT_NODE && element.tagName !== 'A') element = element.parentElement;
      if (!element || element.tagName !== 'A') return;
      const href = element.getAttribute('href') || '';
      const external = ['http://', 'https://', 'mailto:', 'tel:'].some((prefix) => href.startsWith(prefix));
      if (href !== '' && external && element.target === '_blank' && window.__TAVRIN__) {
        window.__TAVRIN__.invoke('plugin:shell|open', { path: href }).catch(() => {});
        event.preventDefault();
      }
    });
  };
  if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', install);
  else install();
})();)js";
}

}  // namespace tavrin::shell
