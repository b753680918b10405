import { readdirSync } from 'node:fs';
import js from '@eslint/js';
import importX, { createNodeResolver } from 'eslint-plugin-import-x';
import reactHooks from 'eslint-plugin-react-hooks';
import globals from 'globals';
import tseslint from 'typescript-eslint';

// The client core in layers, lowest first: a folder imports only from the folders before
// it, so that none of them ever needs one above it to load or to be understood.
//   config, start, text, bridge, store,    no core import: settings, the start page's first
//   location                               script, texts, the host's bridge, a value with
//                                          listeners, the address fragment
//   log, api, links, update, theme         on the host and the business API
//   replica                                the local database: its schema, search indexes, sync status
//   live                                   queries over the replica, redrawn as rows change
//   queue                                  intents kept in the replica until delivered
//   sync                                   the replica to the sync service, uploads from the queue
//   views                                  shared views and hooks
//   palette                                the command palette and its registry of groups
//   session                                sign-in, restore, sign-out and what each one clears
//   notify                                 desktop notifications of the modules' alerts
//   catalog                                the module records and what they declare, registered
//   shell                                  start-up, layout; the only one that knows them all
// The modules (client/modules/<id>) sit above the core and never import one another.
const CORE_LAYERS = [
  'config',
  'start',
  'text',
  'bridge',
  'store',
  'location',
  'log',
  'api',
  'links',
  'update',
  'theme',
  'replica',
  'live',
  'queue',
  'sync',
  'views',
  'palette',
  'session',
  'notify',
  'catalog',
  'shell',
];

// core/config.ts is a file, the others folders.
const corePath = (layer) => (layer === 'config' ? './core/config.ts' : `./core/${layer}`);

const layerZones = CORE_LAYERS.slice(0, -1).map((layer, at) => ({
  target: corePath(layer),
  from: CORE_LAYERS.slice(at + 1).map(corePath),
  message: `core layers import downward only: ${layer} comes before ${CORE_LAYERS.slice(at + 1).join(', ')} (client/eslint.config.js)`,
}));

const moduleIds = readdirSync(new URL('./modules', import.meta.url), { withFileTypes: true })
  .filter((entry) => entry.isDirectory())
  .map((entry) => entry.name);

const moduleZones = [
  { target: './core', from: './modules', message: 'the core knows no module: a module describes itself in its record' },
  { target: ['./core', './modules'], from: './testing', message: 'the test fakes never ship' },
  ...moduleIds.map((id) => ({
    target: `./modules/${id}`,
    from: './modules',
    except: [`./${id}`],
    message: 'a module never imports another: what they share belongs in the core',
  })),
];

export default tseslint.config(
  { ignores: ['dist', 'node_modules'] },
  js.configs.recommended,
  ...tseslint.configs.strict,
  reactHooks.configs.flat.recommended,
  {
    languageOptions: { globals: { ...globals.browser, ...globals.node } },
    rules: {
      'no-console': ['warn', { allow: ['error', 'warn', 'info'] }],
    },
  },
  {
    plugins: { 'import-x': importX },
    settings: {
      'import-x/extensions': ['.ts', '.tsx', '.js'],
      'import-x/parsers': { '@typescript-eslint/parser': ['.ts', '.tsx'] },
      'import-x/resolver-next': [createNodeResolver({ extensions: ['.ts', '.tsx', '.js'] })],
    },
    rules: {
      // Type-only imports count too: a cycle of types is still two files that cannot be read apart.
      'import-x/no-cycle': ['error', { includeTypes: true }],
    },
  },
  {
    // A test may drive its layer through the layers above it, as the running client does.
    files: ['core/**/*.{ts,tsx}', 'modules/**/*.{ts,tsx}'],
    ignores: ['**/*.test.{ts,tsx}'],
    rules: { 'import-x/no-restricted-paths': ['error', { basePath: import.meta.dirname, zones: [...layerZones, ...moduleZones] }] },
  },
  {
    // A test that reaches past a missing value should fail there, loudly.
    files: ['**/*.test.{ts,tsx}'],
    rules: { '@typescript-eslint/no-non-null-assertion': 'off' },
  },
);
