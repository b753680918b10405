import { fold } from './fold';
import type { PaletteSource } from './sources';
import { openTarget } from './target';

/** The most records one listed index keeps; the oldest go first. */
export const MAX_LISTED = 10_000;

export interface ListedIndex<T> {
  /** Keep these records (a list just received), replacing those of the same id. */
  remember(records: readonly T[]): void;
  /** Drop one record (deleted). */
  forget(id: string): void;
  /** The records whose title or detail holds every folded word, at most `limit`, in no set order. */
  search(words: readonly string[], limit: number): T[];
  clear(): void;
}

/**
 * What the views have received from the service, kept in memory for the palette while
 * the user is signed in: the palette finds a contact or a building once a view has listed
 * it, without asking the service again (and so offline too).
 */
export function createListedIndex<T>(describe: (record: T) => { id: string; title: string; detail: string }): ListedIndex<T> {
  const kept = new Map<string, { record: T; folded: string }>();
  const index: ListedIndex<T> = {
    remember(records) {
      for (const record of records) {
        const { id, title, detail } = describe(record);
        kept.delete(id);
        kept.set(id, { record, folded: fold(`${title}\n${detail}`) });
      }
      for (const id of kept.keys()) {
        if (kept.size <= MAX_LISTED) break;
        kept.delete(id);
      }
    },
    forget: (id) => void kept.delete(id),
    search(words, limit) {
      const found: T[] = [];
      for (const { record, folded } of kept.values()) {
        if (words.every((word) => folded.includes(word))) found.push(record);
        if (found.length >= limit) break;
      }
      return found;
    },
    clear: () => kept.clear(),
  };
  return index;
}

/** A listed index with the palette's group over it. */
export interface ListedSource<T> extends ListedIndex<T> {
  /** The group, for the module's record: its hits open the view with the record. */
  readonly source: PaletteSource;
}

/**
 * A group of the palette over what a view has listed: a listed index, and a source whose
 * hits open `route` with the record as the view's `target`. The module's record declares
 * the source, and the index's `clear` among what it forgets at sign-out.
 */
export function listedSource<T>(source: {
  kind: string;
  label: string;
  icon: string;
  route: string;
  target: string;
  describe: (record: T) => { id: string; title: string; detail: string };
}): ListedSource<T> {
  const listed = createListedIndex(source.describe);
  return {
    ...listed,
    source: {
      kind: source.kind,
      label: source.label,
      icon: source.icon,
      search: async (words, limit) =>
        listed.search(words, limit).map((record) => ({ ...source.describe(record), open: () => openTarget(source.route, source.target, record) })),
    },
  };
}
