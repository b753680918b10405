// The theme switched as a user would, with the right rail's button.

import { waitFor, type Session } from './webdriver.ts';

export type Theme = 'dark' | 'light';

export async function setTheme(session: Session, theme: Theme): Promise<void> {
  await session.execute(
    `if (document.documentElement.dataset.theme !== arguments[0]) document.querySelector('.right-rail .rail-button').click();`,
    theme,
  );
  await waitFor(async () => (await session.execute<string>('return document.documentElement.dataset.theme;')) === theme, `the ${theme} theme`);
}
