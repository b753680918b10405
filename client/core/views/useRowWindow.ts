import { useCallback, useLayoutEffect, useMemo, useRef, useState, useSyncExternalStore, type FocusEvent, type UIEvent } from 'react';
import { flushSync } from 'react-dom';
import { drawnRows, rowAt, rowTops, type WindowPart } from './rowWindow';

const followWindowHeight = (change: () => void) => {
  window.addEventListener('resize', change);
  return () => window.removeEventListener('resize', change);
};
const windowHeight = () => window.innerHeight;

// Distance in pixels from the top of `box` to the top of `list` inside it, whatever the scroll.
function topWithin(list: HTMLElement | null, box: HTMLElement): number {
  const fromRoot = (element: HTMLElement | null) => {
    let top = 0;
    for (let at = element; at !== null; at = at.offsetParent as HTMLElement | null) top += at.offsetTop;
    return top;
  };
  return list === null ? 0 : fromRoot(list) - fromRoot(box) - box.clientTop;
}

const rowOf = (target: EventTarget | null) => (target instanceof Element ? target.closest<HTMLElement>('[data-row]') : null);

/** Measured heights by row key; the map grows in place and `version` tells a change. */
interface Sizes {
  heights: Map<string, number>;
  version: number;
}

export interface RowWindowOptions {
  /**
   * Each row's key, for rows that differ in height: every drawn row is then measured and
   * remembered by its key; rows not drawn yet count `rowHeight`.
   */
  keys?: readonly string[];
  /**
   * A row drawn wherever it is, beside the one holding the focus: the list's Tab stop, so
   * that Tab from outside reaches the list however far it was scrolled.
   */
  keep?: number;
  /** Rows drawn beyond each edge of the visible part; 6 by default. */
  overscan?: number;
}

/** Properties of a drawn row: its place, and for measured rows its key and the measuring reference. */
export interface RowProps {
  'data-row': number;
  'data-row-key'?: string;
  ref?: (element: HTMLElement | null) => () => void;
}

/** Whether two rows' properties place and measure them alike: lets a memoised row skip a redraw. */
export const sameRowProps = (a: RowProps, b: RowProps): boolean =>
  a['data-row'] === b['data-row'] && a['data-row-key'] === b['data-row-key'] && a.ref === b.ref;

export interface RowWindow {
  /** The rows to draw, each with the room to leave before it, and the room after the last. */
  parts: WindowPart[];
  below: number;
  /** The visible rows and those around them, the focused one aside: first and one past the last. */
  first: number;
  end: number;
  /** Room for the rows left out above `first`. */
  above: number;
  onScroll: (event: UIEvent<HTMLElement>) => void;
  /** Properties of the element that scrolls: it follows the scroll and the row holding the focus. */
  box: {
    ref: (element: HTMLElement | null) => void;
    onScroll: (event: UIEvent<HTMLElement>) => void;
    onFocus: (event: FocusEvent<HTMLElement>) => void;
    onBlur: (event: FocusEvent<HTMLElement>) => void;
  };
  /** Reference of the element holding the rows, when something above them scrolls with them. */
  list: (element: HTMLElement | null) => void;
  row: (index: number) => RowProps;
  /** Scrolls to the last row and stays there while rows are measured, until the user scrolls. */
  scrollToEnd: () => void;
}

/**
 * Draws only the rows of a long list that can be seen: thousands of rows would otherwise
 * take the page seconds to lay out. The window's height bounds the visible part. Each drawn
 * row carries `row(index)`; the element that scrolls takes `box` (or `onScroll` alone), and
 * the element holding the rows `list` when a header or a toolbar scrolls above them. The row
 * holding the keyboard focus stays drawn while it is out of sight, so scrolling never takes
 * the focus away; the selection is the views' own state and survives rows leaving.
 */
export function useRowWindow(count: number, rowHeight: number, { keys, keep, overscan }: RowWindowOptions = {}): RowWindow {
  const [offset, setOffset] = useState(0);
  const [kept, setKept] = useState<number | undefined>(undefined);
  const [sizes, setSizes] = useState<Sizes>(() => ({ heights: new Map(), version: 0 }));
  const height = useSyncExternalStore(followWindowHeight, windowHeight);
  const boxElement = useRef<HTMLElement | null>(null);
  const listElement = useRef<HTMLElement | null>(null);
  const pinned = useRef(false);
  // The first row in sight and how far the view is into it: kept in place when rows above it are measured.
  const anchor = useRef<{ index: number; into: number } | null>(null);

  const tops = useMemo(
    () => rowTops(count, rowHeight, keys && ((index) => sizes.heights.get(keys[index] as string))),
    [count, rowHeight, keys, sizes],
  );
  const drawn = drawnRows(tops, offset, height, [kept ?? -1, keep ?? -1], overscan);

  const holdBox = useCallback((element: HTMLElement | null) => {
    boxElement.current = element;
  }, []);
  const holdList = useCallback((element: HTMLElement | null) => {
    listElement.current = element;
  }, []);
  const follow = useCallback((box: HTMLElement) => setOffset(box.scrollTop - topWithin(listElement.current, box)), []);
  const onScroll = (event: UIEvent<HTMLElement>) => {
    const box = event.currentTarget;
    if (box.scrollHeight - box.clientHeight - box.scrollTop > 1) pinned.current = false;
    anchor.current = null;
    // Drawn within the scroll event, before the frame that shows the new place is painted:
    // a later render would paint one frame of gap first.
    flushSync(() => follow(box));
  };

  const record = useCallback((element: HTMLElement) => {
    const key = element.dataset.rowKey;
    const measured = element.getBoundingClientRect().height;
    // Zero: not laid out (hidden, or no layout at all); the estimate stays.
    if (key === undefined || measured <= 0) return;
    setSizes((held) => (held.heights.get(key) === measured ? held : { heights: held.heights.set(key, measured), version: held.version + 1 }));
  }, []);
  const [observer] = useState(() =>
    typeof ResizeObserver === 'undefined'
      ? null
      : new ResizeObserver((entries) => entries.forEach((entry) => record(entry.target as HTMLElement))),
  );
  const measure = useCallback(
    (element: HTMLElement | null) => {
      if (element === null) return () => undefined;
      record(element);
      observer?.observe(element);
      return () => observer?.unobserve(element);
    },
    [observer, record],
  );

  useLayoutEffect(() => {
    const box = boxElement.current;
    if (box === null) return;
    if (pinned.current) {
      const end = box.scrollHeight - box.clientHeight;
      if (box.scrollTop < end - 1) {
        box.scrollTop = end;
        follow(box);
      }
      return;
    }
    // Rows measured above the one in sight moved it: put it back where the user saw it.
    const held = anchor.current;
    if (held !== null && held.index < count) {
      const wanted = (tops[held.index] as number) + held.into;
      if (Math.abs(wanted - offset) >= 1) {
        box.scrollTop += wanted - offset;
        setOffset(wanted);
        return;
      }
    }
    const first = rowAt(tops, offset);
    anchor.current = { index: first, into: offset - (tops[first] as number) };
  }, [count, follow, offset, tops]);

  const scrollToEnd = useCallback(() => {
    pinned.current = true;
    const box = boxElement.current;
    if (box === null) return;
    box.scrollTop = box.scrollHeight;
    follow(box);
  }, [follow]);

  return {
    parts: drawn.parts,
    below: drawn.below,
    first: drawn.first,
    end: drawn.end,
    above: tops[drawn.first] as number,
    onScroll,
    box: {
      ref: holdBox,
      onScroll,
      onFocus: (event) => {
        const row = rowOf(event.target);
        if (row) setKept(Number(row.dataset.row));
      },
      onBlur: (event) => {
        // Focus moving to another row is taken by onFocus; leaving the rows lets the row go.
        if (!rowOf(event.relatedTarget)) setKept(undefined);
      },
    },
    list: holdList,
    row: (index) => {
      const key = keys?.[index];
      return key === undefined ? { 'data-row': index } : { 'data-row': index, 'data-row-key': key, ref: measure };
    },
    scrollToEnd,
  };
}
