import type { Row } from '../live';

/** What a notification shows and where its click leads. */
export interface Notice {
  title: string;
  /** One line; never a secret. */
  body: string;
}

/**
 * A statement whose new rows deserve a notification while the window is in the
 * background. Every row must have a text `id`.
 */
export interface AlertSource {
  /** Names the source; lower case letters and hyphens. */
  id: string;
  sql: string;
  notice(row: Row): Notice;
  /** The one notification that tells of `count` more rows of one batch (French plural). */
  summary(count: number): Notice;
  /** Show the row: the user clicked its notification. */
  open(rowId: string): void;
  /** Show where the source's rows are listed: the user clicked a summary. */
  openAll(): void;
}

const sources: AlertSource[] = [];

/** Modules register their sources as their code loads, like their intents. */
export function registerAlertSource(source: AlertSource): void {
  const at = sources.findIndex((known) => known.id === source.id);
  if (at >= 0) sources[at] = source;
  else sources.push(source);
}

export function alertSources(): readonly AlertSource[] {
  return sources;
}
