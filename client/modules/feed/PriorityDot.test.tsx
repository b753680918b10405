import { render } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { ViewShown } from '../../core/catalog/viewShown';
import { PriorityDot } from './PriorityDot';

describe('priority dot', () => {
  it.each([
    ['the most urgent, on screen', '1', true, true],
    ['the most urgent, in the hidden feed', '1', false, false],
    ['a lower priority, on screen', '3', true, false],
  ])('pulses or not: %s', (_, priority, shown, pulses) => {
    const { container } = render(
      <ViewShown value={shown}>
        <PriorityDot priority={priority} />
      </ViewShown>,
    );
    expect(container.querySelector('.feed-dot')?.classList.contains('feed-dot-pulse')).toBe(pulses);
  });
});
