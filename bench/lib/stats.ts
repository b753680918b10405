// Figures the benchmarks print: nearest-rank percentiles of their samples, in milliseconds.

/** The nearest-rank `p`th percentile of `values` (in any order); NaN when there are none. */
export function percentile(values: readonly number[], p: number): number {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.max(0, Math.ceil((p / 100) * sorted.length) - 1))] ?? NaN;
}

/** The nearest-rank median: for an even count, the lower of the two middle values. */
export const median = (values: readonly number[]): number => percentile(values, 50);

export const summary = (values: readonly number[]) => ({ median: median(values), p95: percentile(values, 95) });

export const ms = (value: number): string => `${value.toFixed(1)} ms`;

/** "median … ms, p95 … ms" of the samples. */
export function medianAndP95(values: readonly number[]): string {
  const s = summary(values);
  return `median ${ms(s.median)}, p95 ${ms(s.p95)}`;
}

/**
 * The median of durations read off a clock that ticks every `tick` ms (WebKit's
 * performance.now() ticks every millisecond): each reading stands for the durations around
 * its tick, and the median is placed within the tick it falls in by how the readings
 * spread over it (the median of grouped data). The plain median of such readings is always
 * a whole tick, which moves a ratio of two short durations by up to a tenth at 5 ms.
 */
export function tickedMedian(values: readonly number[], tick: number): number {
  if (!(tick > 0) || values.length === 0) return median(values);
  const ticks = values.map((value) => Math.round(value / tick));
  const middle = median(ticks);
  const below = ticks.filter((t) => t < middle).length;
  const at = ticks.filter((t) => t === middle).length;
  return (middle - 0.5 + (values.length / 2 - below) / at) * tick;
}
