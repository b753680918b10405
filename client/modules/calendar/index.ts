import './calendar.css';
import type { ModuleRecord } from '../../core/catalog';
import { lazyView } from '../../core/views';

/** The organisation's calendar entries, read from the business API for the month shown. */
export const calendarModule: ModuleRecord = {
  id: 'calendar',
  label: 'Agenda',
  icon: 'calendar',
  navItems: [{ icon: 'calendar', label: 'Agenda', route: '/calendar' }],
  routes: [{ path: '/calendar', component: lazyView(() => import('./CalendarView').then((m) => m.CalendarView)) }],
};
