import { render, waitFor } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { Icon } from './Icon';
import { findDrawing, pascalCase } from './iconDrawings';

function drawn(container: HTMLElement, selector = 'svg'): Promise<Element> {
  return waitFor(() => {
    const found = container.querySelector(selector);
    if (!found) throw new Error(`nothing matches ${selector} yet`);
    return found;
  });
}

describe('icon view', () => {
  it('holds an empty square of its size until the drawing arrives, then draws it in the current colour', async () => {
    const { container } = render(<Icon name="inbox" size={24} />);
    const square = container.querySelector('.icon-pending') as HTMLElement;
    expect(square.style.width).toBe('24px');
    expect(square.style.height).toBe('24px');
    expect(container.querySelector('svg')).toBeNull();

    const svg = await drawn(container, 'svg[data-icon="inbox"]');
    expect(svg.getAttribute('width')).toBe('24');
    expect(svg.getAttribute('viewBox')).toBe('0 0 24 24');
    expect(svg.getAttribute('stroke')).toBe('currentColor');
    expect(svg.querySelector('polyline')?.getAttribute('points')).toBe('22 12 16 12 14 15 10 15 8 12 2 12');
  });

  it('draws a name already loaded at once, at 18 pixels by default', async () => {
    const first = render(<Icon name="clock" />);
    await drawn(first.container);
    first.unmount();
    const { container } = render(<Icon name="clock" />);
    expect(container.querySelector('svg')?.getAttribute('width')).toBe('18');
  });

  it('draws nothing for an unknown name and says so on the console', async () => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const { container } = render(<Icon name="no-such-icon" />);
    await waitFor(() => expect(container.querySelector('.icon-pending')).toBeNull());
    expect(container.innerHTML).toBe('');
    expect(error).toHaveBeenCalledWith(expect.stringContaining('"no-such-icon"'));
  });

  it('follows a change of name', async () => {
    const { container, rerender } = render(<Icon name="sun" />);
    await drawn(container, 'svg[data-icon="sun"]');
    rerender(<Icon name="moon" />);
    expect(container.querySelector('svg[data-icon="sun"]')).toBeNull();
    await drawn(container, 'svg[data-icon="moon"]');
  });
});

describe('icon names', () => {
  // Names the catalog and the shell use, current and former Lucide names alike.
  it.each(['inbox', 'home', 'euro', 'grid', 'bar-chart', 'building-2', 'triangle-alert', 'upload-cloud', 'panel-left', 'log-out', 'siren', 'vote'])(
    'finds %s',
    async (name) => {
      expect((await findDrawing(name))?.length).toBeGreaterThan(0);
    },
  );

  it.each(['', 'Inbox', 'inbox.mjs', '../lucide', 'house-', 'nothing-like-this'])('finds nothing for %j', async (name) => {
    expect(await findDrawing(name)).toBeUndefined();
  });

  it.each([
    ['building-2', 'Building2'],
    ['arrow-down-0-1', 'ArrowDown01'],
    ['home', 'Home'],
  ])('writes %s in Pascal case as %s', (name, pascal) => {
    expect(pascalCase(name)).toBe(pascal);
  });
});
