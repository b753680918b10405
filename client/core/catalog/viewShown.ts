import { createContext, useContext } from 'react';

/** Whether the view drawing is on screen: false while a kept view waits hidden for its route. */
export const ViewShown = createContext(true);

/**
 * Whether this view is on screen. Only a kept route's view is ever drawn hidden; it then
 * has nothing to follow for the user until its route is chosen again.
 */
export const useViewShown = (): boolean => useContext(ViewShown);
