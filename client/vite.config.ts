import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import react from '@vitejs/plugin-react';
import type { Plugin } from 'vite';
import { defineConfig } from 'vitest/config';
import { deploymentFile, readEndpoints } from './deployment.ts';

const clientDir = fileURLToPath(new URL('.', import.meta.url));
const endpoints = readEndpoints(deploymentFile(clientDir));

// The bundled font's licence (SIL Open Font License 1.1) travels with it, in the bundle.
function fontLicence(): Plugin {
  const licence = fileURLToPath(new URL('./node_modules/@fontsource/inter/LICENSE', import.meta.url));
  return {
    name: 'tavrin-font-licence',
    apply: 'build',
    generateBundle() {
      this.emitFile({ type: 'asset', fileName: 'assets/inter-LICENSE.txt', source: readFileSync(licence) });
    },
  };
}

export default defineConfig({
  plugins: [react(), fontLicence()],
  base: '/',
  publicDir: false,
  define: {
    __TAVRIN_API_URL__: JSON.stringify(endpoints.apiUrl),
    __TAVRIN_KRATOS_URL__: JSON.stringify(endpoints.kratosUrl),
    __TAVRIN_POWERSYNC_URL__: JSON.stringify(endpoints.powersyncUrl),
  },
  build: {
    outDir: 'dist',
    emptyOutDir: true,
    assetsDir: 'assets',
    // The host serves one style sheet; the policy is what forbids inline scripts, so
    // nothing may be inlined into index.html either.
    cssCodeSplit: false,
    assetsInlineLimit: 0,
    target: 'es2022',
    rolldownOptions: {
      output: {
        // What the start page runs is one script: the web view keeps no copy of what it
        // fetched, so every extra file is a request of its own, and a preloaded one is
        // fetched twice. What loads later (the modules' views, the sync client) stays apart.
        codeSplitting: { groups: [{ name: 'index', tags: ['$initial'] }] },
      },
    },
  },
  resolve: {
    alias: [
      // Every replica, encrypted or not, runs on the SQLite3 Multiple Ciphers build, which
      // opens a plain file as plain SQLite when no key is given. With two builds in one page,
      // the plain module was seen to corrupt its own memory on its first statements after
      // the cipher build had run (a sign-out of an encrypted replica, then a sign-in with
      // none); with one build that never happens, and the plain build is not shipped.
      {
        find: /^@journeyapps\/wa-sqlite\/dist\/wa-sqlite-async\.mjs$/,
        replacement: '@journeyapps/wa-sqlite/dist/mc-wa-sqlite-async.mjs',
      },
      // The replica's IndexedDB storage with its queue of page copies bounded (see the module).
      {
        find: /^@journeyapps\/wa-sqlite\/src\/examples\/IDBBatchAtomicVFS\.js$/,
        replacement: fileURLToPath(new URL('./core/replica/boundedStorage.ts', import.meta.url)),
      },
    ],
  },
  // The sync SDK ships its own workers and wasm; pre-bundling breaks their URLs.
  optimizeDeps: { exclude: ['@powersync/web', '@journeyapps/wa-sqlite'] },
  worker: { format: 'es' },
  test: {
    environment: 'jsdom',
    include: ['core/**/*.test.{ts,tsx}', 'modules/**/*.test.{ts,tsx}', '*.test.ts'],
    setupFiles: ['testing/setup.ts'],
    restoreMocks: true,
    unstubGlobals: true,
  },
});
