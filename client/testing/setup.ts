import { cleanup } from '@testing-library/react';
import { afterEach } from 'vitest';

// Testing Library unmounts on its own only with Vitest globals, which stay off here.
afterEach(() => {
  if (typeof document !== 'undefined') cleanup();
});
