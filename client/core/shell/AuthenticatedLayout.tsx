import { useEffect, useState } from 'react';
import { Routes, activeModule, useLocationPath, useModules } from '../catalog';
import { DesktopNotifications } from '../notify';
import { LayoutTitleBar } from './LayoutTitleBar';
import { ModuleBar } from './ModuleBar';
import { RightRail } from './RightRail';
import { SidePanel } from './SidePanel';
import { SignOutDialog } from './SignOutDialog';
import { StatusBar } from './StatusBar';
import './layout.css';

const isPanelShortcut = (event: KeyboardEvent) =>
  event.ctrlKey && !event.altKey && !event.shiftKey && !event.metaKey && event.key.toLowerCase() === 'b';

/** The working layout while someone is signed in. */
export function AuthenticatedLayout({ email }: { email: string }) {
  // Open each time the layout is shown anew: not kept across sign-outs.
  const [panelOpen, setPanelOpen] = useState(true);
  const togglePanel = () => setPanelOpen((open) => !open);
  const modules = useModules();
  const path = useLocationPath();
  const active = activeModule(modules, path);

  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.defaultPrevented || !isPanelShortcut(event)) return;
      event.preventDefault();
      setPanelOpen((open) => !open);
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, []);

  return (
    <div className="layout">
      <LayoutTitleBar active={active} onTogglePanel={togglePanel} />
      <div className="layout-row">
        <ModuleBar modules={modules} active={active} />
        {panelOpen && <SidePanel active={active} path={path} />}
        <main className="layout-main">
          <Routes />
        </main>
        <RightRail />
      </div>
      <StatusBar email={email} />
      <SignOutDialog />
      <DesktopNotifications />
    </div>
  );
}
