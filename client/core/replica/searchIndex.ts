/**
 * The palette's full-text indexes over the replica. The sync client keeps each synced
 * table's rows as JSON in its own table "ps_data__{name}" (the table the client reads is a
 * view over it); triggers on those tables keep one FTS5 index per table in step with every
 * row the sync service writes, replaces or deletes. The indexes are contentless: they hold
 * the words and the row's rowid, and the rows themselves are read from the views.
 * Words are folded by the tokenizer (case and accents), and word prefixes of one to three
 * characters are indexed for searching as the user types.
 */
interface SearchIndex {
  /** The synced table indexed. */
  table: 'actionable_items' | 'leases';
  /** The FTS5 table. */
  fts: string;
  /** Each indexed column and the SQL that reads it from the sync client's JSON row `row`. */
  columns: Record<string, (row: string) => string>;
}

const member = (name: string) => (row: string) => `coalesce(json_extract(${row}.data, '$.${name}'), '')`;

export const SEARCH_INDEXES = {
  items: {
    table: 'actionable_items',
    fts: 'palette_items',
    columns: {
      title: member('title'),
      sender: member('sender_name'),
      body: (row: string) => `${member('raw_body')(row)} || ' ' || ${member('ai_summary')(row)}`,
    },
  },
  leases: {
    table: 'leases',
    fts: 'palette_leases',
    columns: { tenant: member('tenant_name'), unit: member('unit_ref') },
  },
} as const satisfies Record<string, SearchIndex>;

export type SearchIndexName = keyof typeof SEARCH_INDEXES;

/** The statements that create one index and its triggers (all "IF NOT EXISTS"). */
export function indexStatements({ table, fts, columns }: SearchIndex): string[] {
  const names = Object.keys(columns);
  const data = `ps_data__${table}`;
  const values = (row: string) => [`${row}.rowid`, ...Object.values(columns).map((read) => read(row))].join(', ');
  const into = `INSERT INTO ${fts}(rowid, ${names.join(', ')})`;
  return [
    `CREATE VIRTUAL TABLE IF NOT EXISTS ${fts} USING fts5(${names.join(', ')}, content='', contentless_delete=1, ` +
      `tokenize='unicode61 remove_diacritics 2', prefix='1 2 3')`,
    `CREATE TRIGGER IF NOT EXISTS ${fts}_insert AFTER INSERT ON ${data} BEGIN ${into} VALUES (${values('NEW')}); END`,
    `CREATE TRIGGER IF NOT EXISTS ${fts}_update AFTER UPDATE ON ${data} BEGIN ` +
      `DELETE FROM ${fts} WHERE rowid = OLD.rowid; ${into} VALUES (${values('NEW')}); END`,
    `CREATE TRIGGER IF NOT EXISTS ${fts}_delete AFTER DELETE ON ${data} BEGIN DELETE FROM ${fts} WHERE rowid = OLD.rowid; END`,
  ];
}

/** The statement that indexes the rows already there (a replica synchronised before the index existed). */
export function fillStatement({ table, fts, columns }: SearchIndex): string {
  const names = Object.keys(columns);
  const reads = Object.values(columns).map((read) => read('row'));
  return `INSERT INTO ${fts}(rowid, ${names.join(', ')}) SELECT row.rowid, ${reads.join(', ')} FROM ps_data__${table} row`;
}

interface IndexTarget {
  getAll<T>(sql: string, parameters?: unknown[]): Promise<T[]>;
  writeTransaction<T>(run: (tx: { execute(sql: string, parameters?: unknown[]): Promise<unknown> }) => Promise<T>): Promise<T>;
}

/**
 * Create the indexes missing from the replica, filling each new one from the rows already
 * there, in one transaction. Runs once the sync client has made its tables, before it
 * writes any row.
 */
export async function prepareSearchIndexes(db: IndexTarget): Promise<void> {
  const present = new Set(
    (await db.getAll<{ name: string }>("SELECT name FROM sqlite_master WHERE type = 'table' AND name LIKE 'palette\\_%' ESCAPE '\\'")).map(
      (row) => row.name,
    ),
  );
  await db.writeTransaction(async (tx) => {
    for (const index of Object.values(SEARCH_INDEXES)) {
      const fresh = !present.has(index.fts);
      for (const statement of indexStatements(index)) await tx.execute(statement);
      if (fresh) await tx.execute(fillStatement(index));
    }
  });
}

/** The FTS5 query of the folded words: every word, each as a prefix, quoted so that none is read as syntax. */
export function ftsQuery(words: readonly string[]): string {
  return words.map((word) => `"${word.replaceAll('"', '""')}"*`).join(' ');
}

/**
 * The ids of the rows of `index` whose indexed words begin with every one of `words`, at
 * most `limit`, the rows the sync service wrote last first: a statement to select from,
 * with its parameters. The palette ranks them itself; ordering by the index's own
 * relevance would score every match first, thousands for a first letter typed.
 */
export function matchingRowIds(index: SearchIndexName, words: readonly string[], limit: number): { sql: string; parameters: unknown[] } {
  const { table, fts } = SEARCH_INDEXES[index];
  return {
    sql:
      `SELECT row.id FROM ps_data__${table} row JOIN ` +
      `(SELECT rowid FROM ${fts} WHERE ${fts} MATCH ? ORDER BY rowid DESC LIMIT ?) found ON found.rowid = row.rowid`,
    parameters: [ftsQuery(words), limit],
  };
}

