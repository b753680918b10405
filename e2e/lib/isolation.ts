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
  // secret-tool answers 1 when nothing matched, as in the fresh keyring of each run: only
  // an entry still there after it is a failure.
  await run('secret-tool', ['clear', 'service', 'com.tavrin.app']).catch(() => undefined);
  const left = await run('secret-tool', ['search', '--all', 'service', 'com.tavrin.app']).then(
    ({ stdout, stderr }) => `${stdout}${stderr}`.trim(),
    () => '',
  );
  if (left !== '') throw new Error(`the credential store still holds entries of com.tavrin.app:\n${left}`);
}

// The runner's own process loads this too; only the processes that run a file start afresh.
if (process.env.NODE_TEST_CONTEXT) await startFromSeededWorld();
