export { registerAlertSource, type AlertSource, type Notice } from './sources';
export { notificationsEnabled, setNotificationsEnabled, useNotificationsEnabled } from './setting';
export { noticeTracker } from './tracker';
export { watchAlerts } from './watch';
export { DesktopNotifications } from './DesktopNotifications';
