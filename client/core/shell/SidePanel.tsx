import { useState } from 'react';
import { KeptView, isCurrentNavItem, type ModuleRecord } from '../catalog';
import { Icon } from '../views';

/**
 * The active module's own panel, or its heading and nav links. A module's panel that is
 * `keptPanel` stays drawn, hidden, once shown, as long as the side panel is open.
 */
export function SidePanel({ active, path }: { active: ModuleRecord | undefined; path: string }) {
  // The kept panels shown so far, in the order they were first shown.
  const [kept, setKept] = useState<readonly ModuleRecord[]>([]);
  if (active?.keptPanel && active.sidePanel && !kept.includes(active)) setKept([...kept, active]);
  const drawn = active && !kept.includes(active) ? active : undefined;
  const Panel = drawn?.sidePanel;
  return (
    <aside className="side-panel">
      {kept.map((module) => module.sidePanel && <KeptView key={module.id} component={module.sidePanel} shown={module === active} />)}
      {!active ? (
        <p className="side-panel-none">Aucun module sélectionné</p>
      ) : !drawn ? null : Panel ? (
        <Panel />
      ) : (
        <>
          <h2 className="side-panel-heading">{drawn.label}</h2>
          <nav className="side-panel-links">
            {drawn.navItems.map((item) => {
              const current = isCurrentNavItem(item, path);
              return (
                <a
                  key={item.route}
                  href={`#${item.route}`}
                  className={current ? 'side-panel-link side-panel-link-current' : 'side-panel-link'}
                  aria-current={current ? 'page' : undefined}
                  draggable={false}
                >
                  <Icon name={item.icon} size={15} />
                  <span>{item.label}</span>
                </a>
              );
            })}
          </nav>
        </>
      )}
    </aside>
  );
}
