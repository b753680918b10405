import { displayPriority, priorityColour } from './priority';

/** A dot in the priority's colour; the most urgent one pulses. */
export function PriorityDot({ priority }: { priority: string | null }) {
  const pulse = displayPriority(priority) === 1;
  return (
    <span
      className={pulse ? 'feed-dot feed-dot-pulse' : 'feed-dot'}
      data-priority-colour={priorityColour(priority)}
      style={{ background: `var(${priorityColour(priority)})` }}
    />
  );
}
