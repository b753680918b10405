// Loaded before every scenario file (scripts/e2e), in the process the test runner starts
// for it: each file begins in the same world whatever ran before it, so that the scenarios
// pass in any order and twice in a row. The sandbox reseeds its demo data and ends every
// session; faults, pauses, lifetimes and published updates are undone; the credential
// store forgets what earlier files' programs stored (database keys, session tokens).

import { execFile } from 'node:child_process';
import { promisify } from 'node:util';
import { control, resumeService, type ServiceName } from './sandbox.ts';

const run = promisify(execFile);
const services: ServiceName[] = ['identity', 'api', 'sync', 'updates'];

export async function startFromSeededWorld(): Promise<void> {
  await Promise.all(services.map((name) => resumeService(name)));
  await control('DELETE', '/faults');
  await control('DELETE', '/lifetimes');
  await control('DELETE', '/updates');
  await control('POST', '/reset');
  await forgetStoredSecrets();
}

/** Every entry the program keeps in the session's credential store. */
async function forgetStoredSecrets(): Promise<void> {
  try {
    await run('secret-tool', ['clear', 'service', 'com.tavrin.app']);
  } catch (error) {
    // secret-tool answers 1, saying nothing, when there was nothing to clear (a fresh
    // keyring); a real failure says why on its error output.
    const failure = error as { code?: number; stderr?: string };
    if (failure.code !== 1 || failure.stderr) throw error;
  }
}

// The runner's own process loads this too; only the processes that run a file start afresh.
if (process.env.NODE_TEST_CONTEXT) await startFromSeededWorld();
