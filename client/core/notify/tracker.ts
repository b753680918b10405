/**
 * Which rows of a watched statement are new. Rows that arrive with the replica's first
 * sync, and every row of the first result once the replica has synchronised, are what was
 * already there: only rows that appear after that are new.
 */
export interface NoticeTracker<T extends { id: string }> {
  /** The rows not seen in an earlier result; none while `synced` is false. */
  next(rows: readonly T[], synced: boolean): T[];
}

export function noticeTracker<T extends { id: string }>(): NoticeTracker<T> {
  const seen = new Set<string>();
  let settled = false;
  return {
    next(rows, synced) {
      const fresh = settled ? rows.filter((row) => !seen.has(row.id)) : [];
      for (const row of rows) seen.add(row.id);
      if (synced) settled = true;
      return fresh;
    },
  };
}
