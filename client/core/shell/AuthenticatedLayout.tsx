import { useCallback, useEffect, useState } from 'react';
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

// The parts that follow the path, each on its own: a change of view draws these again, not
// the whole layout (status bar, rails, dialogs).
function PathTitleBar({ onTogglePanel, onSearch }: { onTogglePanel: () => void; onSearch: () => void }) {
  const active = activeModule(useModules(), useLocationPath());
  return <LayoutTitleBar active={active} onTogglePanel={onTogglePanel} onSearch={onSearch} />;
}

function PathModuleBar() {
  const modules = useModules();
  return <ModuleBar modules={modules} active={activeModule(modules, useLocationPath())} />;
}

function PathSidePanel() {
  const path = useLocationPath();
  return <SidePanel active={activeModule(useModules(), path)} path={path} />;
}

/** The working layout while someone is signed in. */
export function AuthenticatedLayout({ email }: { email: string }) {
  // Open each time the layout is shown anew: not kept across sign-outs.
  const [panelOpen, setPanelOpen] = useState(true);
  const togglePanel = useCallback(() => setPanelOpen((open) => !open), []);
  const [paletteOpen, setPaletteOpen] = useState(false);
  const openPalette = useCallback(() => setPaletteOpen(true), []);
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
      <PathTitleBar onTogglePanel={togglePanel} onSearch={openPalette} />
      <ReplicaNoticeBanner />
      <div className="layout-row">
        <PathModuleBar />
        {panelOpen && <PathSidePanel />}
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
