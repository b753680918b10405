import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { startTestSandbox, signIn, call, claire, marc, type TestSandbox } from "./harness.js";

let t: TestSandbox;
let token: string;

before(async () => {
  t = await startTestSandbox();
  token = await signIn(t.urls, claire);
});
after(() => t.stop());

interface Listed { id: string; type: string; occurred_at: string; payload: { title?: string; start?: string; color?: string } | null }
const day = 24 * 3600_000;
const query = (start: Date, end: Date, type = "CALENDAR_EVENT_CREATED") =>
  `/api/v1/events?type=${type}&start=${encodeURIComponent(start.toISOString())}&end=${encodeURIComponent(end.toISOString())}`;
const get = (path: string, as = token) => call("GET", `${t.urls.api}${path}`, { token: as });
const list = async (path: string, as = token) => {
  const answer = await get(path, as);
  assert.equal(answer.status, 200);
  return answer.json as Listed[];
};
const moment = (e: Listed) => e.payload?.start ?? e.occurred_at;
const wide = query(new Date(Date.now() - 120 * day), new Date(Date.now() + 120 * day));

test("calendar entries spread over past and coming months, some days crowded, some fields missing", async () => {
  const events = await list(wide);
  assert.ok(events.every((e) => e.type === "CALENDAR_EVENT_CREATED"));
  const now = new Date().toISOString();
  assert.ok(events.some((e) => moment(e) < now) && events.some((e) => moment(e) > now));
  const perDay = new Map<string, number>();
  for (const e of events) perDay.set(moment(e).slice(0, 10), (perDay.get(moment(e).slice(0, 10)) ?? 0) + 1);
  assert.ok([...perDay.values()].some((n) => n > 3), "a day with more than three entries");
  assert.ok(events.some((e) => !e.payload?.title), "an entry without title");
  assert.ok(events.some((e) => !e.payload?.color), "an entry without colour");
  assert.ok(events.some((e) => !e.payload?.start), "an entry placed by when it occurred");
  const moments = events.map(moment);
  assert.deepEqual(moments, [...moments].sort());
});

test("keeps to the window, start included and end excluded, and to the type asked", async () => {
  const events = await list(wide);
  const at = new Date(moment(events[Math.floor(events.length / 2)]));
  const inside = await list(query(at, new Date(at.getTime() + 7 * day)));
  assert.ok(inside.length > 0 && inside.length < events.length);
  assert.equal(moment(inside[0]), at.toISOString());
  assert.ok(inside.every((e) => moment(e) >= at.toISOString() && moment(e) < new Date(at.getTime() + 7 * day).toISOString()));
  assert.deepEqual(await list(query(new Date(at.getTime() - day), at)).then((l) => l.filter((e) => moment(e) === at.toISOString())), []);
  assert.ok((await list(query(new Date(0), new Date(), "LEASE_SIGNED"))).every((e) => e.type === "LEASE_SIGNED"));
});

test("each organisation sees only its own events", async () => {
  const mine = new Set((await list(wide)).map((e) => e.id));
  const theirs = await list(wide, await signIn(t.urls, marc));
  assert.ok(theirs.length > 0);
  assert.equal(theirs.filter((e) => mine.has(e.id)).length, 0);
});

test("refuses an unreadable bound in French", async () => {
  for (const bad of ["hier", "2024-05-01", "2024-05-01T10:00:00", "2024-13-45T00:00:00.000Z"]) {
    for (const name of ["start", "end"]) {
      const answer = await get(`/api/v1/events?type=CALENDAR_EVENT_CREATED&${name}=${encodeURIComponent(bad)}`);
      assert.equal(answer.status, 400, `${name}=${bad}`);
      assert.match(answer.json.message, new RegExp(`Paramètre « ${name} » illisible`));
    }
  }
  assert.equal((await call("GET", `${t.urls.api}${wide}`, {})).status, 401);
});
