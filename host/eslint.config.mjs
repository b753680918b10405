// The host's own JavaScript, linted with the client's eslint and its JavaScript rules
// (scripts/client-check runs it from this folder); the client's TypeScript sets have nothing
// to add to plain scripts. The host has no node_modules: the packages are the client's.
import { createRequire } from 'node:module';

const require = createRequire(new URL('../client/package.json', import.meta.url));
const js = require('@eslint/js');
const globals = require('globals');

// What page_wire.js, the head of both page scripts, gives the script after it.
const wire = { WIRE: 'readonly', toBase64: 'readonly', fromBase64: 'readonly' };

export default [
  js.configs.recommended,
  { rules: { 'no-console': ['warn', { allow: ['error', 'warn', 'info'] }] } },
  {
    // The page scripts: plain browser scripts the host embeds and runs in every page, each
    // one the body of a function (bridge/CMakeLists.txt, page_script.cpp, page_prelude.cpp),
    // so they may return early.
    files: ['bridge/page_*.js'],
    languageOptions: {
      ecmaVersion: 2022,
      sourceType: 'script',
      parserOptions: { ecmaFeatures: { globalReturn: true } },
      globals: { ...globals.browser },
    },
  },
  {
    files: ['bridge/page_wire.js'],
    // Its definitions are for the script that follows it in the same function.
    rules: { 'no-unused-vars': ['error', { varsIgnorePattern: '^(WIRE|toBase64|fromBase64)$' }] },
  },
  { files: ['bridge/page_script.js'], languageOptions: { globals: wire } },
  // The prelude is a function of the app origin (page_prelude.cpp).
  { files: ['bridge/page_prelude.js'], languageOptions: { globals: { ...wire, appOrigin: 'readonly' } } },
  { files: ['eslint.config.mjs'], languageOptions: { globals: { ...globals.node } } },
  {
    // The tests' loopback servers, run by Node.
    files: ['updater/test_server.js', 'http/testing/server.js'],
    languageOptions: { ecmaVersion: 2022, sourceType: 'commonjs', globals: { ...globals.node } },
  },
];
