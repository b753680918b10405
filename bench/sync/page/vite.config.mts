// Builds the page of chromium.mts into build/bench-sync-page with the client's own packages:
//   cd client && npx vite build --config ../bench/sync/page/vite.config.mts
import { fileURLToPath } from 'node:url';

const here = (path: string) => fileURLToPath(new URL(path, import.meta.url));

// A plain object: this folder has no packages of its own to import vite's helpers from.
export default {
  root: here('.'),
  base: '/',
  publicDir: false,
  resolve: {
    alias: [
      { find: '@powersync/web', replacement: here('../../../client/node_modules/@powersync/web') },
      // The app's replica storage (client/vite.config.ts), so that both write the same way.
      {
        find: /^@journeyapps\/wa-sqlite\/src\/examples\/IDBBatchAtomicVFS\.js$/,
        replacement: here('../../../client/core/replica/boundedStorage.ts'),
      },
    ],
  },
  build: { outDir: here('../../../build/bench-sync-page'), emptyOutDir: true, target: 'es2022' },
  worker: { format: 'es' as const },
};
