import type { ModuleRecord } from '../catalog';
import { Icon } from '../views';
import { WindowControls } from './WindowControls';
import './titlebar.css';

/** The signed-in title bar: side-panel toggle, product name, breadcrumb, window controls. */
export function LayoutTitleBar({ active, onTogglePanel }: { active: ModuleRecord | undefined; onTogglePanel: () => void }) {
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
      <WindowControls />
    </header>
  );
}
