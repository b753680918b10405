// The figures both engines are compared by, measured inside the page the same way by the
// benchmarks (bench/lib/feed-opening.ts, bench/engines) and by tavrin-selfcheck.exe on a
// Windows machine (its "--figures" phase embeds this file). Plain script: it defines two
// functions and runs nothing.

// Watches a sign-in from its submit: resolves once the status bar has said "Connecté" for
// three seconds, with the milliseconds from the submit to the signed-in layout and from the
// layout to the first "Connecté" of those three seconds (the first sync's end as the user
// sees it). Call it before the form is submitted.
function watchFirstSync(timeoutMs) {
  return new Promise((resolve, reject) => {
    let submitted, signedIn, connectedSince;
    document.addEventListener('submit', () => { submitted ??= performance.now(); }, true);
    const end = performance.now() + timeoutMs;
    const tick = () => {
      const now = performance.now();
      if (signedIn === undefined && document.querySelector('footer.status-bar')) signedIn = now;
      const word = document.querySelector('.status-sync')?.textContent;
      if (signedIn !== undefined && word === 'Connecté') connectedSince ??= now;
      else connectedSince = undefined;
      if (connectedSince !== undefined && now - connectedSince >= 3000)
        return resolve({ signInMs: signedIn - (submitted ?? signedIn), firstSyncMs: connectedSince - signedIn });
      if (now > end) return reject(new Error('the first sync did not end within ' + timeoutMs + ' ms'));
      setTimeout(tick, 50);
    };
    tick();
  });
}

// Opens the feed again: leaves for the on-call view and lets its own query finish, then
// resolves with the milliseconds from entering the feed's route to the frame after its 200
// rows in sight are in the page (`elapsed`), to the rows being in the page (`inPage`), the
// rows drawn, and whether it waited for the replica ("Chargement…").
function openFeedAgain() {
  // The feed may stay in the page, hidden, while another view shows: only a feed in sight counts.
  const shown = () => {
    const view = document.querySelector('.feed-view');
    return view !== null && view.checkVisibility() && getComputedStyle(view).visibility === 'visible';
  };
  const full = () => shown() && (document.querySelector('.feed-row')?.getAttribute('aria-setsize') ?? 0) * 1 >= 200;
  const away = () => new Promise((resolve) => {
    location.hash = '/acme/astreinte';
    const drawn = () => !shown() && document.querySelector('.oncall-list, .centred-view');
    const check = () => (drawn() ? setTimeout(resolve, 300) : requestAnimationFrame(check));
    check();
  });
  return away().then(() => new Promise((done) => {
    const started = performance.now();
    let read = false;
    const finish = (inPage) => requestAnimationFrame(() =>
      done({ elapsed: performance.now() - started, inPage, drawn: document.querySelectorAll('.feed-row').length, read }));
    const observer = new MutationObserver(() => {
      if (document.querySelector('.feed-loading')) read = true;
      if (!full()) return;
      observer.disconnect();
      finish(performance.now() - started);
    });
    // Attributes too: a hidden feed is shown again by its style alone.
    observer.observe(document.body, { childList: true, subtree: true, attributes: true });
    location.hash = '/feed';
  }));
}
