/** Hits shown of each group. */
export const HITS_PER_GROUP = 5;
/** Candidates asked of each source: enough that ranking picks the best ones. */
export const CANDIDATES_PER_SOURCE = 20;
