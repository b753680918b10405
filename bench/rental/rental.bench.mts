// The rental views in the real program with a large organisation. Two paths, each against
// its floor measured in the same page:
// - opening the leases view → its rows drawn, against a live query of the same statement
//   delivering its first rows (both with nothing kept from an earlier view);
// - a rent paid on the server → the expected-rents view redrawn without it, against a live
//   query of the same statement delivering rows without it.

import { EXPECTED_RENTS_SQL, LEASES_SQL } from '../../client/modules/rental/queries.ts';
import { startApp } from '../../e2e/lib/harness.ts';
import { clearFaults, demoPassword, putServerRow, serverRow } from '../../e2e/lib/sandbox.ts';
import { readCounts, signInThroughView } from '../../e2e/lib/session.ts';
import { waitFor, type Session } from '../../e2e/lib/webdriver.ts';

const benchUser = process.env.TAVRIN_BENCH_USER ?? 'bench@grand-parc.test';
const samples = Number(process.env.TAVRIN_BENCH_SAMPLES ?? 10);

const percentile = (sorted: number[], p: number) => sorted[Math.min(sorted.length - 1, Math.ceil((p / 100) * sorted.length) - 1)]!;
const summary = (values: number[]) => {
  const sorted = [...values].sort((a, b) => a - b);
  return { median: percentile(sorted, 50), p95: percentile(sorted, 95) };
};
const ms = (value: number) => `${value.toFixed(1)} ms`;
const line = (what: string, values: number[]) => {
  const s = summary(values);
  return `${what}: median ${ms(s.median)}, p95 ${ms(s.p95)}`;
};

/** Wait until the status bar has said "Connecté" for three seconds: the first sync is over. */
async function syncSettled(session: Session): Promise<void> {
  let since = Date.now();
  await waitFor(async () => {
    const word = await session.execute<string>(`return document.querySelector('.status-sync')?.textContent ?? '';`);
    if (word !== 'Connecté') since = Date.now();
    return Date.now() - since >= 3000;
  }, 'the first synchronisation to end', 900000);
}

/** Leave for the on-call view and let it settle, so that only the measured view's work is timed. */
const AWAY = `
  const away = () => new Promise((resolve) => {
    location.hash = '/acme/astreinte';
    const drawn = () => !document.querySelector('.rental-table, .rental-cards') && document.querySelector('.oncall-list, .centred-view');
    const check = () => (drawn() ? setTimeout(resolve, 300) : requestAnimationFrame(check));
    check();
  });`;

/** Milliseconds from a live query started on the statement to its first rows, nothing kept. */
function firstDelivery(session: Session, sql: string): Promise<{ elapsed: number; rows: number }> {
  return session.executeAsync(`
    const done = arguments[arguments.length - 1];
    const automation = window.__TAVRIN_AUTOMATION__;
    ${AWAY}
    away().then(() => {
      automation.forgetLiveQueries();
      const started = performance.now();
      const stop = automation.watchQuery(arguments[0], [], (state) => {
        if (state.state === 'loading') return;
        const elapsed = performance.now() - started;
        queueMicrotask(() => stop());
        done({ elapsed, rows: state.rows?.length ?? -1 });
      });
    });`, sql);
}

/** Milliseconds from entering the leases route, nothing kept, to the frame after its rows are in the page. */
function openLeases(session: Session): Promise<{ elapsed: number; inPage: number; drawn: number }> {
  return session.executeAsync(`
    const done = arguments[arguments.length - 1];
    ${AWAY}
    away().then(() => {
      window.__TAVRIN_AUTOMATION__.forgetLiveQueries();
      const started = performance.now();
      const observer = new MutationObserver(() => {
        if (!document.querySelector('tr[data-lease]')) return;
        observer.disconnect();
        const inPage = performance.now() - started;
        requestAnimationFrame(() => done({ elapsed: performance.now() - started, inPage, drawn: document.querySelectorAll('tr[data-lease]').length }));
      });
      observer.observe(document.body, { childList: true, subtree: true });
      location.hash = '/rental/leases';
    });`);
}

/**
 * Marks a rent paid on the server, then unpaid again, and times each change to the
 * expected-rents view drawn with (or without) the rent and to a live query of the same
 * statement delivering it, from the moment the server took the change.
 */
async function rentChanges(session: Session, tenantId: string, id: string): Promise<{ view: number[]; floor: number[] }> {
  await session.execute(`
    window.__benchSeen = [];
    const id = arguments[0];
    window.__benchFloor = window.__TAVRIN_AUTOMATION__.watchQuery(arguments[1], [], (state) => {
      if (state.state === 'ready') window.__benchSeen.push({ kind: 'floor', at: Date.now(), listed: state.rows.some((r) => r.id === id) });
    });
    new MutationObserver(() => {
      window.__benchSeen.push({ kind: 'view', at: Date.now(), listed: !!document.querySelector('.rental-expected[data-rent="' + id + '"]') });
    }).observe(document.querySelector('.rental-cards'), { childList: true, subtree: true });`, id, EXPECTED_RENTS_SQL);
  const original = await serverRow('rent_payments', id);
  const view: number[] = [];
  const floor: number[] = [];
  try {
    for (let n = 0; n < samples; n++) {
      const paying = n % 2 === 0;
      await session.execute('window.__benchSeen = [];');
      const sent = Date.now();
      const stamp = new Date().toISOString();
      await putServerRow('rent_payments', { ...original, tenant_id: tenantId, paid_at: paying ? stamp : null, updated_at: stamp });
      const seen = await waitFor(async () => {
        const marks = await session.execute<{ kind: string; at: number; listed: boolean }[]>('return window.__benchSeen;');
        const first = (kind: string) => marks.find((m) => m.kind === kind && m.listed === !paying)?.at;
        const v = first('view'), f = first('floor');
        return v !== undefined && f !== undefined ? { v, f } : null;
      }, 'the change in the view and in the live query', 60000);
      view.push(seen!.v - sent);
      floor.push(seen!.f - sent);
      await new Promise((resolve) => setTimeout(resolve, 300));
    }
  } finally {
    await putServerRow('rent_payments', { ...original, tenant_id: tenantId });
    await session.execute('window.__benchFloor?.();');
  }
  return { view, floor };
}

async function main(): Promise<void> {
  await clearFaults();
  const run = await startApp();
  try {
    const { session } = run;
    await signInThroughView(session, benchUser, demoPassword);
    await waitFor(async () => ((await readCounts(session))?.leases ?? 0) > 0, 'the first leases', 900000);
    await syncSettled(session);
    const counts = (await readCounts(session))!;
    console.log(`replica: ${counts.leases} leases, ${counts.payments} rents`);

    const floors: number[] = [];
    const opens: { elapsed: number; inPage: number; drawn: number }[] = [];
    for (let n = 0; n < samples; n++) {
      floors.push((await firstDelivery(session, LEASES_SQL)).elapsed);
      opens.push(await openLeases(session));
    }
    const floor = summary(floors).median;
    const open = summary(opens.map((o) => o.elapsed)).median;
    console.log(line(`live query of the leases, first rows (${samples} samples)`, floors));
    console.log(line(`leases view opened → ${opens[0]!.drawn} rows in sight drawn`, opens.map((o) => o.elapsed)));
    console.log(line('  of which route change → rows in the page (before layout and paint)', opens.map((o) => o.inPage)));
    console.log(`  drawn after the query answered: median ${ms(open - floor)}; whole path / live query: ${(open / floor).toFixed(2)}x`);

    await session.execute(`location.hash = '/rental/payments';`);
    await waitFor(() => session.find('.rental-expected'), 'the expected rents', 60000);
    const id = await session.execute<string>(`return document.querySelector('.rental-expected').dataset.rent;`);
    const tenantId = (await serverRow('rent_payments', id))!.tenant_id as string;
    const { view, floor: liveFloor } = await rentChanges(session, tenantId, id);
    console.log(line(`rent changed on the server → live query of the expected rents (${samples} samples)`, liveFloor));
    console.log(line('rent changed on the server → expected-rents view redrawn', view));
    const extra = view.map((v, i) => v - liveFloor[i]!);
    console.log(`  ${line('drawn after the query answered', extra)}; whole path / live query: ${(summary(view).median / summary(liveFloor).median).toFixed(2)}x`);
  } finally {
    await run.stop(true);
  }
}

await main();
