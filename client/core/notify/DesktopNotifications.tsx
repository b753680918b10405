import { useEffect } from 'react';
import { usePublicSession } from '../session';
import { watchAlerts } from './watch';

/** Drawn in the working layout: watches the alert sources for the signed-in user. */
export function DesktopNotifications() {
  const session = usePublicSession();
  const userId = session.status === 'authed' ? session.session.userId : null;
  useEffect(() => (userId === null ? undefined : watchAlerts(userId)), [userId]);
  return null;
}
