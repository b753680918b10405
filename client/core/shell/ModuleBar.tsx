import { selectModule, type ModuleRecord } from '../catalog';
import { Icon } from '../views';

/** One button per module, in catalog order; pressing one opens the module. */
export function ModuleBar({ modules, active }: { modules: readonly ModuleRecord[]; active: ModuleRecord | undefined }) {
  return (
    <nav className="module-bar" aria-label="Modules">
      {modules.map((module) => (
        <button
          key={module.id}
          type="button"
          className={module === active ? 'module-button module-button-active' : 'module-button'}
          title={module.label}
          aria-label={module.label}
          aria-current={module === active ? 'page' : undefined}
          onClick={() => selectModule(module)}
        >
          <Icon name={module.icon} size={18} />
        </button>
      ))}
    </nav>
  );
}
