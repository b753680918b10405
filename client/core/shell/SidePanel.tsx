import { isCurrentNavItem, type ModuleRecord } from '../catalog';
import { Icon } from '../views';

/** The active module's own panel, or its heading and nav links. */
export function SidePanel({ active, path }: { active: ModuleRecord | undefined; path: string }) {
  if (!active) {
    return (
      <aside className="side-panel">
        <p className="side-panel-none">Aucun module sélectionné</p>
      </aside>
    );
  }
  const Panel = active.sidePanel;
  return (
    <aside className="side-panel">
      {Panel ? (
        <Panel />
      ) : (
        <>
          <h2 className="side-panel-heading">{active.label}</h2>
          <nav className="side-panel-links">
            {active.navItems.map((item) => {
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
