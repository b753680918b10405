import { EmptyView, ErrorView, PageFrame } from '../../core/views';
import { ExtensionCard } from './ExtensionCard';
import { useCatalogue } from './useCatalogue';

/** The extensions the service publishes for the tenant; an administrator switches them on and off. */
export function MarketplaceView() {
  const { extensions, failure, switching, refusals, toggle, retry } = useCatalogue();
  return (
    <PageFrame title="Extensions" subtitle="Catalogue des modules activables pour ce tenant.">
      {failure !== null && <ErrorView error={failure.error} onRetry={retry} />}
      {failure === null && extensions === null && <p className="marketplace-loading">Chargement…</p>}
      {failure === null && extensions?.length === 0 && <EmptyView text="Catalogue vide" hint="Aucune extension publiée pour l’instant." />}
      {/* The cards stay usable under a list that failed to load again. */}
      {extensions !== null && extensions.length > 0 && (
        <div className="marketplace-grid">
          {extensions.map((extension) => (
            <ExtensionCard
              key={extension.id}
              extension={extension}
              switching={switching.has(extension.id)}
              refusal={refusals.get(extension.id) ?? null}
              onToggle={() => toggle(extension)}
            />
          ))}
        </div>
      )}
    </PageFrame>
  );
}
