import { createElement, useEffect, useState, type CSSProperties } from 'react';
import type { IconNode } from 'lucide';
import './views.css';

export interface IconProps {
  /** Lucide icon name in kebab case, e.g. "inbox" or "building-2". */
  name: string;
  /** Width and height in pixels. */
  size?: number;
  style?: CSSProperties;
  className?: string;
}

// null: no icon has that name (or its drawing could not be loaded): drawn as nothing.
const known = new Map<string, IconNode | null>();
const loading = new Map<string, Promise<IconNode | null>>();

function loadDrawing(name: string): Promise<IconNode | null> {
  let pending = loading.get(name);
  if (!pending) {
    pending = import('./iconDrawings')
      .then((drawings) => drawings.findDrawing(name))
      .then(
        (drawing) => {
          if (!drawing) console.error(`[tavrin] no Lucide icon is named "${name}"`);
          return drawing ?? null;
        },
        (error: unknown) => {
          console.error(`[tavrin] the icon "${name}" could not be loaded:`, error);
          return null;
        },
      )
      .then((drawing) => {
        known.set(name, drawing);
        return drawing;
      });
    loading.set(name, pending);
  }
  return pending;
}

/**
 * A Lucide icon in the current text colour. Until its drawing has loaded (first use of
 * the name only) an empty square of the same size holds its place; an unknown name draws
 * nothing and reports itself on the console.
 */
export function Icon({ name, size = 18, style, className }: IconProps) {
  const [loaded, setLoaded] = useState<{ name: string; drawing: IconNode | null } | null>(null);
  const drawing = known.has(name) ? known.get(name) : loaded?.name === name ? loaded.drawing : undefined;

  useEffect(() => {
    // Drawn already. A drawing that came in for another icon of the same name between this
    // draw and this effect is taken from the same load below.
    if (drawing !== undefined) return;
    let shown = true;
    void loadDrawing(name).then((found) => {
      if (shown) setLoaded({ name, drawing: found });
    });
    return () => {
      shown = false;
    };
  }, [name, drawing]);

  const classes = className ? `icon ${className}` : 'icon';
  if (drawing === null) return null;
  if (drawing === undefined) {
    return <span className={`${classes} icon-pending`} style={{ ...style, width: size, height: size }} aria-hidden="true" />;
  }
  return (
    <svg
      xmlns="http://www.w3.org/2000/svg"
      width={size}
      height={size}
      viewBox="0 0 24 24"
      fill="none"
      stroke="currentColor"
      strokeWidth={2}
      strokeLinecap="round"
      strokeLinejoin="round"
      className={classes}
      style={style}
      data-icon={name}
      aria-hidden="true"
    >
      {drawing.map(([tag, attributes], index) => createElement(tag, { key: index, ...attributes }))}
    </svg>
  );
}
