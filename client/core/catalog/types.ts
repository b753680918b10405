import type { ComponentType } from 'react';
import type { AlertSource } from '../notify';
import type { PaletteSource } from '../palette';
import type { Intent } from '../queue';

/** An entry of a module's side panel. */
export interface NavItem {
  /** Lucide icon name. */
  icon: string;
  label: string;
  /** Absolute path, e.g. "/rental/leases". */
  route: string;
}

/** A path a module serves and the view drawn in the main area for it. */
export interface RouteEntry {
  path: string;
  component: ComponentType;
  /**
   * Kept drawn, hidden, while another view shows, once first shown: coming back to it
   * then only shows it again. Its effects (live queries among them) are stopped while it
   * is hidden and start again when it shows, as for a view drawn anew.
   */
  kept?: boolean;
}

/**
 * How a feature module describes itself to the shell, all in one: the catalog registers
 * each part as the client starts. The record is read at every start, so it stays cheap: its
 * views (routes, side panel) load when first drawn, through `lazyView`.
 */
export interface ModuleRecord {
  id: string;
  /** French name: module-bar tooltip, side-panel heading, breadcrumb. */
  label: string;
  /** Lucide icon name for the module bar. */
  icon: string;
  /** The first one is where selecting the module leads. */
  navItems: NavItem[];
  routes: RouteEntry[];
  /** Drawn in the side panel instead of the nav items. */
  sidePanel?: ComponentType;
  /**
   * Its side panel kept drawn, hidden, while another module's shows, once first shown (as
   * a `kept` route's view): coming back to the module then only shows it again.
   */
  keptPanel?: boolean;
  /**
   * The offline queue's intents its actions queue. Registered at start, whatever view is
   * open or was ever opened: the queue may hand one over at its first upload pass.
   */
  intents?: readonly Intent[];
  /** Its groups in the command palette. */
  search?: readonly PaletteSource[];
  /** What it tells by desktop notification while the window is in the background. */
  alerts?: readonly AlertSource[];
  /** What it keeps in memory of the signed-in user: dropped at every sign-out, before another user may sign in. */
  forget?: readonly (() => void)[];
  /** What it sets up once as it is registered: at start, before the stored session is restored. */
  start?: readonly (() => void)[];
}
