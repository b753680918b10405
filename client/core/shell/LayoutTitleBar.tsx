import type { ModuleRecord } from '../catalog';
import { Icon } from '../views';
import { WindowControls } from './WindowControls';
import './titlebar.css';

/** The signed-in title bar: side-panel toggle, product name, breadcrumb, search, window controls. */
export function LayoutTitleBar({ active, onTogglePanel, onSearch }: { active: ModuleRecord | undefined; onTogglePanel: () => void; onSearch: () => void }) {
  return (
    <header className="titlebar">
      <button type="button" className="titlebar-toggle" title="Basculer le panneau (Ctrl+B)" aria-label="Basculer le panneau" onClick={onTogglePanel}>
        <Icon name="panel-left" size={16} />
      </button>
      <div className="titlebar-drag titlebar-drag-after-toggle" data-tavrin-drag-region="">
        <span className="titlebar-product">TAVRIN</span>
        {active && (
          <>
            <span className="titlebar-separator">›</span>
            <span className="titlebar-module">{active.label}</span>
          </>
        )}
      </div>
      <button type="button" className="titlebar-search" title="Rechercher (Ctrl+K)" onClick={onSearch}>
        <Icon name="search" size={13} />
        Rechercher
        <kbd className="palette-key">Ctrl+K</kbd>
      </button>
      <WindowControls />
    </header>
  );
}
