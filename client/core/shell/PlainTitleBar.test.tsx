import { fireEvent, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it } from 'vitest';
import { installFakeBridge, removeFakeBridge } from '../../testing/fakeBridge';
import { PlainTitleBar } from './PlainTitleBar';

afterEach(removeFakeBridge);

describe('plain title bar', () => {
  it('outside the host draws no window controls but still a drag region', () => {
    const { container } = render(<PlainTitleBar />);
    expect(screen.getByText('TAVRIN').closest('[data-tavrin-drag-region]')).not.toBeNull();
    expect(container.querySelectorAll('button')).toHaveLength(0);
  });

  it('inside the host sends each control to its window command, outside the drag region', async () => {
    const { calls } = installFakeBridge({
      'plugin:window|minimize': () => null,
      'plugin:window|toggle_maximize': () => null,
      'plugin:window|close': () => null,
    });
    render(<PlainTitleBar />);
    for (const [tooltip, command] of [
      ['Réduire', 'plugin:window|minimize'],
      ['Agrandir', 'plugin:window|toggle_maximize'],
      ['Fermer', 'plugin:window|close'],
    ] as const) {
      const button = await screen.findByTitle(tooltip);
      expect(button.closest('[data-tavrin-drag-region]')).toBeNull();
      fireEvent.click(button);
      expect(calls.at(-1)?.cmd).toBe(command);
    }
  });
});
