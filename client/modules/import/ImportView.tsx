import { PageFrame } from '../../core/views';
import { CsvSection } from './CsvSection';
import { FileSection } from './FileSection';

/** The import page: two uploads that run independently of each other. */
export function ImportView() {
  return (
    <PageFrame title="Import" subtitle="Ajout en masse depuis un CSV ou des fichiers.">
      <div className="import-page">
        <CsvSection />
        <FileSection />
      </div>
    </PageFrame>
  );
}
