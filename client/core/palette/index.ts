export { fold, foldText, queryWords } from './fold';
export { createListedIndex, forgetListedRecords, registerListedSource, type ListedIndex } from './listed';
export { moduleSource } from './moduleSource';
export { Palette } from './Palette';
export { markMatches, rankHit } from './rank';
export type { SearchIndexName } from './replicaIndex';
export { searchReplica } from './replicaSearch';
export { registerPaletteSource, type PaletteHit, type PaletteSource } from './sources';
export { forgetOpenTarget, openTarget, useOpenTarget } from './target';
