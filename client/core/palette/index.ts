export { fold, foldText, queryWords } from './fold';
export { createListedIndex, listedSource, type ListedIndex, type ListedSource } from './listed';
export { Palette } from './Palette';
export { markMatches, rankHit } from './rank';
export type { SearchIndexName } from '../replica/searchIndex';
export { searchReplica } from './replicaSearch';
export { registerPaletteSource, type PaletteHit, type PaletteSource } from './sources';
export { forgetOpenTarget, openTarget, useOpenTarget } from './target';
