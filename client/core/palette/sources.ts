import { compareNames } from '../text';
import { queryWords } from './fold';
import { CANDIDATES_PER_SOURCE, HITS_PER_GROUP } from './limits';
import { rankHit } from './rank';

/** A thing the palette can open. */
export interface PaletteHit {
  /** Unique within its source. */
  id: string;
  title: string;
  /** A second line: where or what it is. */
  detail?: string;
  /** Searched but not shown (a message's body). */
  hidden?: string;
  /**
   * The source matched every word itself (a full-text index over more text than the hit
   * carries): kept even when ranking finds no word in what it has.
   */
  matched?: boolean;
  open: () => void;
}

/** One kind of thing the palette finds, e.g. the leases of the replica. */
export interface PaletteSource {
  /** Unique; also the group's key. */
  kind: string;
  /** The group's heading. */
  label: string;
  /** Lucide icon name drawn before each hit. */
  icon: string;
  /** It searches the replica: until the replica's first synchronisation, its data is still arriving. */
  fromReplica?: boolean;
  /**
   * Candidates for the folded search words (never empty), at most `limit`; they are
   * ranked here, so a source may return loose matches. A failure leaves the group out.
   */
  search: (words: readonly string[], limit: number) => Promise<PaletteHit[]>;
}

export interface RankedHit extends PaletteHit {
  score: number;
}

export interface PaletteGroup {
  source: PaletteSource;
  hits: RankedHit[];
}

export { CANDIDATES_PER_SOURCE, HITS_PER_GROUP } from './limits';

// The score of a hit its source matched in text it did not hand over: after every other.
const MATCHED_ELSEWHERE = 0.1;

// In the order they came: the catalog's group of the modules first, as the catalog is
// made, then what the modules hold, as it registers their records.
const sources = new Map<string, PaletteSource>();

/** Add a kind of result to the palette; a second source of the same kind replaces the first in its place. */
export function registerPaletteSource(source: PaletteSource): void {
  sources.set(source.kind, source);
}

export const paletteSources = (): PaletteSource[] => [...sources.values()];

/**
 * The hits of each source ranked against the words, the best `HITS_PER_GROUP` of each,
 * the groups ordered by their best hit (ties keep the sources' order). Hits in which
 * ranking finds some word nowhere are left out, unless their source says it matched them.
 */
export function rankGroups(words: readonly string[], found: { source: PaletteSource; hits: readonly PaletteHit[] }[]): PaletteGroup[] {
  const groups = found
    .map(({ source, hits }, order) => {
      const ranked = hits
        .map((hit) => ({ ...hit, score: rankHit(words, hit.title, hit.detail, hit.hidden) || (hit.matched ? MATCHED_ELSEWHERE : 0) }))
        .filter((hit) => hit.score > 0)
        .sort((a, b) => b.score - a.score || a.title.length - b.title.length || compareNames(a.title, b.title))
        .slice(0, HITS_PER_GROUP);
      return { source, hits: ranked, order };
    })
    .filter((group) => group.hits.length > 0);
  groups.sort((a, b) => (b.hits[0]?.score ?? 0) - (a.hits[0]?.score ?? 0) || a.order - b.order);
  return groups.map(({ source, hits }) => ({ source, hits }));
}

/** Ask every source for the search text; each group as ranked by `rankGroups`. */
export async function searchPalette(query: string, from: readonly PaletteSource[] = paletteSources()): Promise<PaletteGroup[]> {
  const words = queryWords(query);
  if (words.length === 0) return [];
  const found = await Promise.all(
    from.map((source) =>
      source.search(words, CANDIDATES_PER_SOURCE).then(
        (hits) => ({ source, hits }),
        (error: unknown) => {
          console.error(`[tavrin] palette search of "${source.kind}" failed:`, error);
          return { source, hits: [] };
        },
      ),
    ),
  );
  return rankGroups(words, found);
}
