import js from '@eslint/js';
import globals from 'globals';
import tseslint from 'typescript-eslint';

// The client's rules (client/eslint.config.js) less React's: the sandbox is a Node program.
export default tseslint.config(
  { ignores: ['dist', 'node_modules'] },
  js.configs.recommended,
  ...tseslint.configs.strict,
  {
    languageOptions: { globals: globals.node },
    rules: {
      'no-console': ['warn', { allow: ['error', 'warn', 'info'] }],
    },
  },
  {
    // A test that reaches past a missing value should fail there, loudly.
    files: ['**/*.test.ts'],
    rules: { '@typescript-eslint/no-non-null-assertion': 'off' },
  },
);
