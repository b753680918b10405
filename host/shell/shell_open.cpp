#include "shell/shell_open.hpp"

#include <regex>

#include "bridge/args.hpp"

namespace tavrin::shell {

bool in_open_scope(const std::string& path) {
    static const std::regex scope{std::string(open_scope)};
    return std::regex_search(path, scope);
}

bridge::handler open_command(opener open) {
    return [open = std::move(open)](bridge::call c) {
        auto path = bridge::string_arg(c, "path");
        if (!path) return c.respond(path.take_error());
        if (!in_open_scope(*path))
            return c.respond(fail("Scoped command argument at position 0 was found, but failed regex validation " +
                                  std::string(open_scope)));
        auto opened = open(*path);
        if (!opened) return c.respond(opened.take_error());
        c.respond(bridge::json(nullptr));
    };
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
