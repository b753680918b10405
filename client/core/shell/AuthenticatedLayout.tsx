import { useEffect, useState } from 'react';
import { Routes, activeModule, useLocationPath, useModules } from '../catalog';
import { DesktopNotifications } from '../notify';
import { Palette } from '../palette';
import { usePublicSession } from '../session';
import { LayoutTitleBar } from './LayoutTitleBar';
import { ModuleBar } from './ModuleBar';
import { ReplicaNoticeBanner } from './ReplicaNoticeBanner';
import { RightRail } from './RightRail';
import { SidePanel } from './SidePanel';
import { SessionExpiredDialog } from './SessionExpiredDialog';
import { SignOutDialog } from './SignOutDialog';
import { StatusBar } from './StatusBar';
import './layout.css';

const isCtrl = (event: KeyboardEvent, key: string) =>
  event.ctrlKey && !event.altKey && !event.shiftKey && !event.metaKey && event.key.toLowerCase() === key;
const isPanelShortcut = (event: KeyboardEvent) => isCtrl(event, 'b');
const isPaletteShortcut = (event: KeyboardEvent) => isCtrl(event, 'k');

/** The working layout while someone is signed in. */
export function AuthenticatedLayout({ email }: { email: string }) {
  // Open each time the layout is shown anew: not kept across sign-outs.
  const [panelOpen, setPanelOpen] = useState(true);
  const togglePanel = () => setPanelOpen((open) => !open);
  const modules = useModules();
  const path = useLocationPath();
  const active = activeModule(modules, path);
  const [paletteOpen, setPaletteOpen] = useState(false);
  const session = usePublicSession();
  const userId = session.status === 'authed' ? session.session.userId : '';

  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.defaultPrevented || !isPanelShortcut(event)) return;
      event.preventDefault();
      setPanelOpen((open) => !open);
    };
    // Ctrl+K opens the palette from anywhere, whatever has the focus, before any view sees it.
    const onPaletteKey = (event: KeyboardEvent) => {
      if (!isPaletteShortcut(event)) return;
      event.preventDefault();
      event.stopPropagation();
      setPaletteOpen((open) => !open);
    };
    window.addEventListener('keydown', onKey);
    window.addEventListener('keydown', onPaletteKey, { capture: true });
    return () => {
      window.removeEventListener('keydown', onKey);
      window.removeEventListener('keydown', onPaletteKey, { capture: true });
    };
  }, []);

  return (
    <div className="layout">
      <LayoutTitleBar active={active} onTogglePanel={togglePanel} onSearch={() => setPaletteOpen(true)} />
      <ReplicaNoticeBanner />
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
      <SessionExpiredDialog />
      <DesktopNotifications />
      {paletteOpen && <Palette userId={userId} onClose={() => setPaletteOpen(false)} />}
    </div>
  );
}
