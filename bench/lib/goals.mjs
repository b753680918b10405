// The figures of the performance goals, as the benchmarks print them for `make bench`'s
// closing table (bench/lib/goal-table.mjs): one line per figure, "goal: " and its JSON.

/** The line's prefix; the table takes only lines that begin with it. */
export const GOAL_PREFIX = 'goal: ';

/**
 * Print one goal's figure: `key` names the goal in the table's list (GOALS of
 * goal-table.mjs), `figure` and `anchor` are what this run measured, as shown, and `met`
 * whether the figure reaches the goal.
 * @param {{ key: string, figure: string, anchor: string, met: boolean }} figure
 */
export function reportGoal({ key, figure, anchor, met }) {
  console.log(GOAL_PREFIX + JSON.stringify({ key, figure, anchor, met }));
}
