import { createHash } from 'node:crypto';
import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import react from '@vitejs/plugin-react';
import { build, createServer, type Plugin, type Rolldown } from 'vite';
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

const deploymentDefines = {
  __TAVRIN_API_URL__: JSON.stringify(endpoints.apiUrl),
  __TAVRIN_KRATOS_URL__: JSON.stringify(endpoints.kratosUrl),
  __TAVRIN_POWERSYNC_URL__: JSON.stringify(endpoints.powersyncUrl),
};

// The start page's own script (core/start/startPage.ts), as one classic script: it runs
// before the page's body is read, so it may import nothing at run time.
async function startScript(): Promise<string> {
  const output = await build({
    configFile: false,
    root: clientDir,
    logLevel: 'warn',
    build: {
      write: false,
      target: 'es2022',
      minify: true,
      lib: { entry: 'core/start/main.ts', formats: ['iife'], name: 'tavrinStart', fileName: () => 'start.js' },
    },
  });
  const outputs = (Array.isArray(output) ? output : [output]) as Rolldown.RolldownOutput[];
  const chunks = outputs.flatMap((o) => o.output).filter((file): file is Rolldown.OutputChunk => file.type === 'chunk');
  const [only, ...more] = chunks;
  if (!only || more.length > 0) throw new Error(`the start page's script built into ${chunks.length} files`);
  return only.code;
}

// The signed-out root view as HTML (core/shell/prerender.tsx), from the client's own code.
async function signedOutMarkup(): Promise<string> {
  const server = await createServer({
    configFile: false,
    root: clientDir,
    logLevel: 'warn',
    appType: 'custom',
    define: deploymentDefines,
    server: { middlewareMode: true, hmr: false, ws: false, watch: null },
    optimizeDeps: { noDiscovery: true, include: [] },
  });
  try {
    const module = (await server.ssrLoadModule('/core/shell/prerender.tsx')) as typeof import('./core/shell/prerender');
    return module.signedOutMarkup();
  } finally {
    await server.close();
  }
}

// The start page's first frame shows the signed-out view before the client's script has
// loaded (some 30 ms, react-dom most of it): drawn at build time into its root element, which
// the client takes over as it is, and shown or kept hidden by the start page's script (its
// theme, a stored session), which also begins what a restored session waits for.
function startPage(): Plugin {
  let script = { fileName: '', code: '' };
  let markup = '';
  return {
    name: 'tavrin-start-page',
    apply: 'build',
    async buildStart() {
      const [code, html] = await Promise.all([startScript(), signedOutMarkup()]);
      const hash = createHash('sha256').update(code).digest('base64url').slice(0, 8);
      script = { fileName: `assets/start-${hash}.js`, code };
      markup = html;
      this.emitFile({ type: 'asset', fileName: script.fileName, source: script.code });
    },
    transformIndexHtml: {
      order: 'post',
      handler(html, { bundle }) {
        const [title, root] = ['</title>', '<div id="root"></div>'];
        const entryTag = /<script type="module" crossorigin src="([^"]+)"><\/script>/;
        const entry = entryTag.exec(html)?.[1];
        if (!html.includes(title) || !html.includes(root) || !entry) {
          throw new Error('index.html has no title, no empty element "root" or no client script');
        }
        // The faces the signed-out view is drawn in: the first frame waits for the fonts it
        // uses, which the page would only ask for once laid out.
        const faces = Object.keys(bundle ?? {}).filter((name) => /\/inter-latin-(400|600)-normal-[\w-]+\.woff2$/.test(name));
        if (faces.length !== 2) throw new Error(`the signed-out view's two faces are not in the bundle (${faces.join(', ')})`);
        const head = [
          // Before the style sheet: a classic script after one would wait for it.
          `<script src="/${script.fileName}" data-entry="${entry}"></script>`,
          `<link rel="modulepreload" crossorigin href="${entry}">`,
          ...faces.map((face) => `<link rel="preload" as="font" type="font/woff2" crossorigin href="/${face}">`),
        ];
        return html
          .replace(entryTag, '')
          .replace(title, [title, ...head].join('\n    '))
          .replace(root, `<div id="root">${markup}</div>`);
      },
    },
  };
}

export default defineConfig({
  plugins: [react(), fontLicence(), startPage()],
  base: '/',
  publicDir: false,
  define: deploymentDefines,
  build: {
    outDir: 'dist',
    emptyOutDir: true,
    assetsDir: 'assets',
    // The host serves one style sheet; the policy is what forbids inline scripts, so
    // nothing may be inlined into index.html either.
    cssCodeSplit: false,
    assetsInlineLimit: 0,
    target: 'es2022',
    // No preload links for what a dynamic import brings: the host answers each request at
    // once, and WebKit fetched a module preloaded so again for its import (the sync
    // client's code twice at a restored start).
    modulePreload: false,
    rolldownOptions: {
      output: {
        // What the start page runs is one script: every extra file is a request of its own
        // to the host, in turn. What loads later (the modules' views, the sync client)
        // stays apart.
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
