import { test } from "node:test";
import assert from "node:assert/strict";
import { dateInWords, eurosInFigures, eurosInWords, numberInWords } from "../util/french.js";
import { addMonths, daysInMonth, localDate, monthStart, parseMonth } from "../util/months.js";

test("numbers are written out in traditional French spelling", () => {
  const cases: [number, string][] = [
    [0, "zéro"], [1, "un"], [16, "seize"], [17, "dix-sept"], [21, "vingt et un"], [22, "vingt-deux"],
    [61, "soixante et un"], [70, "soixante-dix"], [71, "soixante et onze"], [77, "soixante-dix-sept"],
    [80, "quatre-vingts"], [81, "quatre-vingt-un"], [90, "quatre-vingt-dix"], [91, "quatre-vingt-onze"], [99, "quatre-vingt-dix-neuf"],
    [100, "cent"], [101, "cent un"], [180, "cent quatre-vingts"], [200, "deux cents"], [201, "deux cent un"], [999, "neuf cent quatre-vingt-dix-neuf"],
    [1000, "mille"], [1001, "mille un"], [1250, "mille deux cent cinquante"], [2000, "deux mille"], [21000, "vingt et un mille"],
    [80000, "quatre-vingt mille"], [200000, "deux cent mille"], [280300, "deux cent quatre-vingt mille trois cents"],
    [1_000_000, "un million"], [2_000_000, "deux millions"], [200_000_000, "deux cents millions"],
    [1_001_001_000, "un milliard un million mille"], [1_000_001_000, "un milliard mille"],
  ];
  for (const [n, words] of cases) assert.equal(numberInWords(n), words, String(n));
  for (const bad of [-1, 1.5, 1e12, Number.NaN]) assert.throws(() => numberInWords(bad), RangeError, String(bad));
});

test("amounts in euros are written in words and in figures", () => {
  const cases: [number, string, string][] = [
    [0, "zéro euro", "0,00\u00a0€"],
    [100, "un euro", "1,00\u00a0€"],
    [101, "un euro et un centime", "1,01\u00a0€"],
    [50, "cinquante centimes", "0,50\u00a0€"],
    [8000, "quatre-vingts euros", "80,00\u00a0€"],
    [125050, "mille deux cent cinquante euros et cinquante centimes", "1\u202f250,50\u00a0€"],
    [100_000_000, "un million d’euros", "1\u202f000\u202f000,00\u00a0€"],
    [100_000_199, "un million un euros et quatre-vingt-dix-neuf centimes", "1\u202f000\u202f001,99\u00a0€"],
  ];
  for (const [cents, words, figures] of cases) {
    assert.equal(eurosInWords(cents), words, String(cents));
    assert.equal(eurosInFigures(cents), figures, String(cents));
  }
});

test("months: parsing, arithmetic across years, lengths and starts in a zone", () => {
  for (const bad of ["2025-3", "2025-13", "2025-00", " 2025-03", "2025-03-01", "２０２５-03", 202503, null]) assert.equal(parseMonth(bad), null, String(bad));
  assert.deepEqual(parseMonth("2025-03"), { year: 2025, month: 3 });
  assert.deepEqual(addMonths({ year: 2025, month: 1 }, -1), { year: 2024, month: 12 });
  assert.deepEqual(addMonths({ year: 2024, month: 12 }, 13), { year: 2026, month: 1 });
  assert.deepEqual([daysInMonth({ year: 2024, month: 2 }), daysInMonth({ year: 2025, month: 2 }), daysInMonth({ year: 2025, month: 12 })], [29, 28, 31]);
  // Paris is one hour ahead of UTC in winter, two in summer.
  assert.equal(new Date(monthStart({ year: 2025, month: 3 }, "Europe/Paris")).toISOString(), "2025-02-28T23:00:00.000Z");
  assert.equal(new Date(monthStart({ year: 2025, month: 4 }, "Europe/Paris")).toISOString(), "2025-03-31T22:00:00.000Z");
  assert.equal(new Date(monthStart({ year: 50, month: 1 }, "UTC")).toISOString(), "0050-01-01T00:00:00.000Z");
  assert.deepEqual(localDate(Date.parse("2025-03-31T22:30:00Z"), "Europe/Paris"), { year: 2025, month: 4, day: 1 });
  assert.equal(dateInWords({ year: 2025, month: 3, day: 1 }), "1er mars 2025");
  assert.equal(dateInWords({ year: 2025, month: 8, day: 15 }), "15 août 2025");
});
