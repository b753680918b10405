// The figures phase's page script (selfcheck_figures.hpp), apart from the phase itself so
// that it builds anywhere.
#include <nlohmann/json.hpp>
#include <string>

#include "config/app_config.hpp"
#include "selfcheck_figures.hpp"

namespace tavrin::selfcheck {

// The script does nothing outside the top document of the app's origin, so the credentials are
// typed nowhere else. A stored session ends it with an error, because there would be no sign-in to
// time.
std::string figures_probe(std::string_view email, std::string_view password) {
    // Dumping through JSON makes the values valid script literals: a password a"b becomes "a\"b"
    // and cannot end the string early. Text that is not valid UTF-8 makes dump() throw.
    const std::string given = nlohmann::json{{"email", email}, {"password", password}, {"origin", config::app_origin}}.dump();
    // The shared functions go inside this function's scope, ahead of the code that calls
    // watchFirstSync and openFeedAgain. The watch starts before the submit so that it misses
    // nothing, and the feed is opened five times only once at least 200 rows are listed. A failure
    // at any step is reported as {error}.
    return "(() => {\nconst given = " + given + ";\n" + R"js(if (window !== window.top || location.origin !== given.origin) return;
)js" + std::string(page_figures_functions()) + R"js(
const report = (figures) => window.__TAVRIN__.invoke('selfcheck|figures', figures);
const until = (test, ms) => new Promise((resolve, reject) => {
  const end = performance.now() + ms;
  const tick = () => {
    const found = test();
    if (found) return resolve(found);
    if (performance.now() > end) return reject(new Error('timed out after ' + ms + ' ms'));
    setTimeout(tick, 100);
  };
  tick();
});
const type = (field, text) => {
  Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set.call(field, text);
  field.dispatchEvent(new Event('input', { bubbles: true }));
};
const listed = () => (document.querySelector('.feed-row')?.getAttribute('aria-setsize') ?? 0) * 1;
(async () => {
  const first = await until(() => document.querySelector('input[type=email], footer.status-bar'), 60000);
  if (first.matches('footer.status-bar')) throw new Error('a session is stored on this profile: sign out of TAVRIN first');
  const watched = watchFirstSync(900000);
  type(first, given.email);
  type(document.querySelector('input[type=password]'), given.password);
  document.querySelector('button[type=submit]').click();
  const sync = await watched;
  await until(() => listed() >= 200, 600000);
  const feedOpeningMs = [];
  for (let n = 0; n < 5; n++) feedOpeningMs.push((await openFeedAgain()).elapsed);
  await report({ ...sync, feedItems: listed(), feedOpeningMs });
})().catch((e) => report({ error: String((e && e.message) || e) }));
})();)js";
}

}  // namespace tavrin::selfcheck
