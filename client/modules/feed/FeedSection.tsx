import type { ReactNode } from 'react';

/** A headed part of an item's detail; drawn only where it has something to show. */
export function FeedSection({ heading, children }: { heading: string; children: ReactNode }) {
  return (
    <section className="feed-section">
      <h4>{heading}</h4>
      {children}
    </section>
  );
}
