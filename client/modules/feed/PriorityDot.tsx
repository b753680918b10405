import { useViewShown } from '../../core/catalog';
import { displayPriority, priorityColour } from './priority';

/**
 * A dot in the priority's colour; the most urgent one pulses while the feed is on screen:
 * hidden, a running animation would keep the page drawing frames nobody sees.
 */
export function PriorityDot({ priority }: { priority: string | null }) {
  const pulse = useViewShown() && displayPriority(priority) === 1;
  return (
    <span
      className={pulse ? 'feed-dot feed-dot-pulse' : 'feed-dot'}
      data-priority-colour={priorityColour(priority)}
      style={{ background: `var(${priorityColour(priority)})` }}
    />
  );
}
