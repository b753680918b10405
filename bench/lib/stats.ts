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
