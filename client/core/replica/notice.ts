import { valueStore } from '../store/valueStore';

/** What the user is told after the replica was rebuilt from the service. */
export interface ReplicaNotice {
  /** "damaged": the file could not be read; "emptied": it came back empty after holding data. */
  cause: 'damaged' | 'emptied';
  /** Unsent changes read back, sent or offered again. */
  recovered: number;
  /** Unsent changes that could not be read back. */
  lost: number;
}

const notice = valueStore<ReplicaNotice | null>(null);

export const currentReplicaNotice = notice.get;
export const subscribeReplicaNotice = notice.subscribe;
export const showReplicaNotice = (value: ReplicaNotice) => notice.set(value);
export const dismissReplicaNotice = () => notice.set(null);

const changes = (n: number) => `${n} modification${n > 1 ? 's' : ''} non envoyée${n > 1 ? 's' : ''}`;

/** The notice in French: what happened, then what became of the unsent changes. */
export function replicaNoticeText({ cause, recovered, lost }: ReplicaNotice): string {
  const what =
    cause === 'damaged'
      ? 'Les données locales de ce poste étaient endommagées : elles ont été mises de côté et sont reconstruites depuis le service.'
      : 'Les données locales de ce poste ont disparu : elles sont reconstruites depuis le service.';
  const kept = recovered > 0 ? ` ${changes(recovered)} ${recovered > 1 ? 'ont été reprises' : 'a été reprise'}.` : '';
  const missing =
    lost > 0
      ? ` ${changes(lost)} ${lost > 1 ? 'n’ont pas pu être relues' : 'n’a pas pu être relue'} : refaites-${lost > 1 ? 'les' : 'la'}.`
      : '';
  return what + kept + missing;
}
