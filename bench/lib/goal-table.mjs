#!/usr/bin/env node
// The closing table of `make bench`: every performance goal against the figure the
// benchmarks printed for it (bench/lib/goals.mjs) in the output read from standard input.
// A goal no benchmark reported is "not measured". A figure that misses its goal is marked
// so; it fails nothing (the machine's noise is in every figure).
import { createInterface } from 'node:readline';
import { GOAL_PREFIX } from './goals.mjs';

/** Every goal, in the order of the table: its key, its benchmark, what it measures and the goal. */
const GOALS = [
  ['1', 'rental', 'received rents: rent paid on the server → "Quittances" redrawn, 40 000 received rents', 'p95 ≤ 150 ms'],
  ['2a', 'startup', 'start-up: first paint / minimal window with the same web-process sandbox', '≤ 1.15×'],
  ['2b', 'startup', 'start-up: signed-in layout / plain minimal window', '≤ 1.5×'],
  ['3a', 'http-bridge', 'HTTP bridge from the page: 1 000 small GETs / curl', '≤ 3×'],
  ['3b', 'http-bridge', 'HTTP bridge from the page: 64 MiB / curl', '≥ 0.5×'],
  ['4', 'queue', 'queueing an intent, flat up to 1 000 queued', '≤ 5 ms'],
  ['5a', 'memory', 'first sync of 390 000 rows: web process', '< 1.2 GB'],
  ['5b', 'memory', 'first sync of 390 000 rows: feed and on-call rows after arriving in the replica', '≤ 2 s'],
  ['6', 'memory', 'web process after the large first sync / at the login view', '≤ 1.6×'],
  ['7', 'feed', 'feed opened → rows drawn / the same styled rows cloned and appended', '≤ 1.5×'],
  ['8', 'sync', 'first sync rate / same SDK and schema in a bare page', '≥ 0.95×'],
];

function readGoals(lines) {
  const found = new Map();
  for (const line of lines) {
    const at = line.indexOf(GOAL_PREFIX);
    if (at < 0) continue;
    try {
      const goal = JSON.parse(line.slice(at + GOAL_PREFIX.length));
      if (typeof goal?.key === 'string') found.set(goal.key, goal);
    } catch {
      // Not one of ours: a line that only looks like it.
    }
  }
  return found;
}

const lines = [];
for await (const line of createInterface({ input: process.stdin })) lines.push(line);
const found = readGoals(lines);
const rows = GOALS.map(([key, bench, what, goal]) => {
  const figure = found.get(key);
  if (!figure) return [key, what, goal, bench === '—' ? 'not measured (no benchmark yet)' : 'not measured', '', ''];
  return [key, what, goal, figure.figure, figure.anchor, figure.met ? 'met' : 'MISSED'];
});
const header = ['#', 'figure', 'goal', 'this run', 'anchor (same run)', ''];
const widths = header.map((_, column) => Math.max(...[header, ...rows].map((row) => String(row[column]).length)));
const print = (row) => console.log(`| ${row.map((cell, column) => String(cell).padEnd(widths[column])).join(' | ')} |`);
console.log('\n== goals of the benchmarks');
print(header);
print(widths.map((width) => '-'.repeat(width)));
rows.forEach(print);
