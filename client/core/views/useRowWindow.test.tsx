import { act, fireEvent, render } from '@testing-library/react';
import { Fragment } from 'react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { useRowWindow } from './useRowWindow';

function List({ count, measured }: { count: number; measured?: boolean }) {
  const keys = Array.from({ length: count }, (_, i) => `r${i}`);
  const drawn = useRowWindow(count, 40, measured ? { keys } : {});
  return (
    <div className="box" {...drawn.box}>
      {drawn.parts.map(({ index, gap }) => (
        <Fragment key={index}>
          {gap > 0 && <div className="gap" style={{ height: gap }} />}
          <button type="button" className="row" {...drawn.row(index)}>
            {`r${index}`}
          </button>
        </Fragment>
      ))}
      {drawn.below > 0 && <div className="gap" style={{ height: drawn.below }} />}
      <button type="button" className="to-end" onClick={drawn.scrollToEnd} />
    </div>
  );
}

const box = () => document.querySelector<HTMLElement>('.box')!;
const rows = () => [...document.querySelectorAll('.row')].map((row) => row.textContent);
const scrollTo = (top: number) => {
  box().scrollTop = top;
  fireEvent.scroll(box());
};

afterEach(() => vi.restoreAllMocks());

describe('row window', () => {
  it('keeps the row holding the focus while it is scrolled out of sight, and lets it go with the focus', () => {
    render(<List count={10_000} />);
    const focused = document.querySelector<HTMLElement>('[data-row="2"]')!;
    act(() => focused.focus());
    scrollTo(5000 * 40);
    expect(rows()).toContain('r5000');
    expect(rows()).toContain('r2');
    expect(document.activeElement).toBe(focused);
    expect(rows().length).toBeLessThan(60);

    // Tab to a row in sight: the one left behind is no longer drawn.
    act(() => document.querySelector<HTMLElement>('[data-row="5001"]')!.focus());
    expect(rows()).not.toContain('r2');
    act(() => document.querySelector<HTMLElement>('[data-row="5001"]')!.blur());
    scrollTo(0);
    expect(rows()).not.toContain('r5001');
  });

  it('places rows by their measured heights once drawn', () => {
    // Every row drawn measures 400 px: the estimate of 40 px gives way to it.
    vi.spyOn(HTMLElement.prototype, 'getBoundingClientRect').mockImplementation(function (this: HTMLElement) {
      return { height: this.dataset.rowKey ? 400 : 0 } as DOMRect;
    });
    render(<List count={1000} measured />);
    const gaps = () => [...document.querySelectorAll<HTMLElement>('.gap')].map((gap) => gap.style.height);
    // 26 rows were drawn at 40 px each for a view of 768 px, then measured: 8 fill it now.
    expect(rows()).toEqual(['r0', 'r1', 'r2', 'r3', 'r4', 'r5', 'r6', 'r7']);
    expect(gaps()).toEqual([`${18 * 400 + 974 * 40}px`]);
    // Row 46 starts below the 26 measured rows and 20 estimated ones.
    scrollTo(26 * 400 + 20 * 40);
    expect(rows()[0]).toBe('r40');
    expect(rows()).toContain('r46');
  });

  it('goes to the end and stays there until the user scrolls up', () => {
    render(<List count={10_000} />);
    // No layout here: the box says how tall its content is, and scrollTop is kept within it.
    let top = 0;
    Object.defineProperties(box(), {
      scrollHeight: { get: () => 10_000 * 40 },
      clientHeight: { get: () => 400 },
      scrollTop: { get: () => top, set: (value: number) => (top = Math.min(Math.max(0, value), 10_000 * 40 - 400)) },
    });
    fireEvent.click(document.querySelector('.to-end')!);
    expect(rows().at(-1)).toBe('r9999');
    scrollTo(100 * 40);
    expect(rows()).toContain('r100');
    expect(rows()).not.toContain('r9999');
  });
});
