import { frenchDate } from '../../core/text';
import { UNREADABLE } from './building';

/** A general meeting of co-owners, read only. */
export interface Meeting {
  id: string;
  /** "extraordinary", or anything else for an ordinary meeting. */
  type: string;
  /** The building's name; empty when the meeting names none. */
  building: string;
  /** Shown as received. */
  date: string;
  /** In percent; null when the service gives none. */
  quorum: number | null;
  /** Shown as received. */
  status: string;
}

export const MEETINGS_PATH = '/api/v1/syndic/ags';

const isRecord = (value: unknown): value is Record<string, unknown> =>
  typeof value === 'object' && value !== null && !Array.isArray(value);

function text(entry: Record<string, unknown>, field: string): string {
  const value = entry[field];
  if (value === undefined || value === null) return '';
  if (typeof value !== 'string') throw new Error(UNREADABLE);
  return value;
}

function readMeeting(entry: unknown): Meeting {
  if (!isRecord(entry) || typeof entry.id !== 'string') throw new Error(UNREADABLE);
  const quorum = entry.quorum ?? null;
  if (quorum !== null && (typeof quorum !== 'number' || !Number.isFinite(quorum))) throw new Error(UNREADABLE);
  return {
    id: entry.id,
    type: text(entry, 'type'),
    building: text(entry, 'building'),
    date: text(entry, 'date'),
    quorum,
    status: text(entry, 'status'),
  };
}

/** The list answer, in the order received. Throw when it is not a list of meetings. */
export function readMeetings(answer: unknown): Meeting[] {
  if (!Array.isArray(answer)) throw new Error(UNREADABLE);
  return answer.map(readMeeting);
}

/** "AG extraordinaire" or "AG ordinaire", then " · " and the building when there is one. */
export function meetingTitle(m: Pick<Meeting, 'type' | 'building'>): string {
  const kind = m.type === 'extraordinary' ? 'AG extraordinaire' : 'AG ordinaire';
  return m.building === '' ? kind : `${kind} · ${m.building}`;
}

/** The date as French writes it, then " · quorum N%" when the quorum is known (0 included). */
export function meetingDetail(m: Pick<Meeting, 'date' | 'quorum'>): string {
  const date = frenchDate(m.date);
  return m.quorum === null ? date : `${date} · quorum ${m.quorum}%`;
}
