import type { Row } from './liveQuery';

function sameFields(a: Row, b: Row): boolean {
  const keys = Object.keys(a);
  if (keys.length !== Object.keys(b).length) return false;
  return keys.every((key) => Object.is(a[key], b[key]));
}

/**
 * `next` with each row that has the `id` and the fields of a row of `previous` replaced by
 * that earlier object, so that views drawn from unchanged rows can tell them unchanged.
 * Rows without a text `id` are taken as they come.
 */
export function keepUnchangedRows<T>(previous: readonly T[], next: T[]): T[] {
  if (previous.length === 0) return next;
  const byId = new Map<string, Row>();
  for (const row of previous as Row[]) if (typeof row.id === 'string') byId.set(row.id, row);
  return next.map((row) => {
    const id = (row as Row).id;
    const earlier = typeof id === 'string' ? byId.get(id) : undefined;
    return earlier !== undefined && sameFields(earlier, row as Row) ? (earlier as T) : row;
  });
}
