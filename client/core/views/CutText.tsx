import type { CutParts } from '../text';

interface CutTextProps {
  /** The text in two: the head gives way first, the tail stays whole while it fits. */
  parts: CutParts;
  className?: string;
}

/**
 * A one-line text that, too long for its box, is cut in the middle: the head ends with
 * an ellipsis and the tail, what tells the text from its neighbours, stays in sight. The
 * whole text is its tooltip.
 */
export function CutText({ parts, className }: CutTextProps) {
  const text = parts.head + parts.tail;
  return (
    <span className={className ? `cut-text ${className}` : 'cut-text'} title={text}>
      <span className="cut-text-head">{parts.head}</span>
      {parts.tail !== '' && <span className="cut-text-tail">{parts.tail}</span>}
    </span>
  );
}
