import type { ComponentType } from 'react';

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

/** How a feature module describes itself to the shell. */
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
}
