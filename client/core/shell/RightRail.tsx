import { requestSignOut } from '../session';
import { applyTheme, useTheme } from '../theme';
import { Icon } from '../views';

/** Theme switch at the top, sign-out at the bottom. */
export function RightRail() {
  const theme = useTheme();
  const next = theme === 'dark' ? 'light' : 'dark';
  return (
    <aside className="right-rail">
      <button
        type="button"
        className="rail-button"
        title={theme === 'dark' ? 'Thème clair' : 'Thème sombre'}
        aria-label={theme === 'dark' ? 'Thème clair' : 'Thème sombre'}
        onClick={() => applyTheme(next)}
      >
        <Icon name={theme === 'dark' ? 'sun' : 'moon'} size={17} />
      </button>
      <span className="rail-gap" />
      <button
        type="button"
        className="rail-button rail-sign-out"
        title="Se déconnecter — efface les données locales"
        aria-label="Se déconnecter"
        onClick={() => void requestSignOut()}
      >
        <Icon name="log-out" size={17} />
      </button>
    </aside>
  );
}
