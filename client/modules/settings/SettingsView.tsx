import type { ReactNode } from 'react';
import { setNotificationsEnabled, useNotificationsEnabled } from '../../core/notify';
import { requestSignOut, usePublicSession } from '../../core/session';
import { applyTheme, useTheme, type Theme } from '../../core/theme';
import { ErrorView, PageFrame } from '../../core/views';
import { configRows, QUOTAS, quotaPercent, quotaTone, type Quota, type TenantConfig, type TenantUsage } from './tenant';
import { useTenantSettings } from './useTenantSettings';

function Section({ title, children }: { title: string; children: ReactNode }) {
  return (
    <section className="settings-section" aria-label={title}>
      <h2 className="settings-heading">{title}</h2>
      {children}
    </section>
  );
}

const THEMES: [Theme, string][] = [
  ['dark', 'Sombre'],
  ['light', 'Clair'],
];

/** The theme in effect, wherever it was last set (the right rail too). */
function ThemeChoice() {
  const theme = useTheme();
  return (
    <div className="settings-themes">
      {THEMES.map(([value, label]) => (
        <button
          key={value}
          type="button"
          className={value === theme ? 'settings-theme settings-theme-active' : 'settings-theme'}
          aria-pressed={value === theme}
          onClick={() => applyTheme(value)}
        >
          {label}
        </button>
      ))}
    </div>
  );
}

/** This user's notifications on this machine; on unless they turned them off. */
function NotificationSwitch({ userId }: { userId: string }) {
  const on = useNotificationsEnabled(userId);
  return (
    <div className="settings-switch-row">
      <div>
        <div id="settings-notifications-label" className="settings-switch-label">
          Notifications sur ce poste
        </div>
        <div className="settings-switch-hint">Un signal urgent ou un nouvel incident vous est signalé quand TAVRIN est en arrière-plan.</div>
      </div>
      <button
        type="button"
        role="switch"
        aria-checked={on}
        aria-labelledby="settings-notifications-label"
        className={on ? 'settings-switch settings-switch-on' : 'settings-switch'}
        onClick={() => setNotificationsEnabled(userId, !on)}
      >
        <span className="settings-switch-knob" />
      </button>
    </div>
  );
}

function TenantRows({ config }: { config: TenantConfig }) {
  return (
    <dl className="settings-rows">
      {configRows(config).map(([label, value]) => (
        <div key={label} className="settings-row">
          <dt className="settings-row-label">{label}</dt>
          <dd className="settings-row-value selectable">{value}</dd>
        </div>
      ))}
    </dl>
  );
}

function QuotaRow({ label, quota }: { label: string; quota: Quota }) {
  const percent = quotaPercent(quota);
  return (
    <div className="settings-quota">
      <div className="settings-quota-head">
        <span className="settings-quota-label">{label}</span>
        <span className="settings-quota-figures">
          {quota.used} / {quota.max}
        </span>
      </div>
      <div className="settings-quota-track" role="progressbar" aria-label={label} aria-valuemin={0} aria-valuemax={100} aria-valuenow={percent}>
        <div className={`settings-quota-fill settings-quota-${quotaTone(percent)}`} style={{ width: `${percent}%` }} />
      </div>
    </div>
  );
}

function UsageRows({ usage }: { usage: TenantUsage }) {
  return (
    <div className="settings-quotas">
      {QUOTAS.map(([key, label]) => (
        <QuotaRow key={key} label={label} quota={usage[key]} />
      ))}
    </div>
  );
}

/** The tenant's settings and usage, read only, and the application's own: theme and sign-out. */
export function SettingsView() {
  const tenant = useTenantSettings();
  const session = usePublicSession();
  return (
    <PageFrame title="Configuration" subtitle="Paramètres du tenant et de l’application.">
      {tenant.state === 'error' && <ErrorView error={tenant.error} onRetry={tenant.retry} />}
      <div className="settings-column">
        <Section title="Apparence">
          <ThemeChoice />
        </Section>
        {session.status === 'authed' && (
          <Section title="Notifications">
            <NotificationSwitch userId={session.session.userId} />
          </Section>
        )}
        {tenant.state === 'ready' && (
          <Section title="Tenant">
            <TenantRows config={tenant.config} />
          </Section>
        )}
        {tenant.state === 'ready' && (
          <Section title="Utilisation">
            <UsageRows usage={tenant.usage} />
          </Section>
        )}
        <Section title="Session">
          {/* The same sign-out as the right rail's: it asks first when unsent changes would be lost. */}
          <button type="button" className="settings-sign-out" onClick={() => void requestSignOut()}>
            Se déconnecter — efface les données locales
          </button>
        </Section>
      </div>
    </PageFrame>
  );
}
