import { channel, insideHost, invoke } from '../bridge';

/** What the host answers when a newer release is waiting (the fields read here). */
interface PendingUpdate {
  rid: number;
  currentVersion: string;
  version: string;
}

async function installUpdate(): Promise<void> {
  const update = await invoke<PendingUpdate | null>('plugin:updater|check', {});
  if (update === null) return;
  console.info(`[update] ${update.currentVersion} -> ${update.version} downloading…`);
  // The host requires a channel for progress; nobody here shows progress.
  const progress = channel(() => undefined);
  try {
    await invoke('plugin:updater|download_and_install', { rid: update.rid, onEvent: progress });
  } finally {
    progress.close();
  }
  // Reached only where installing does not end the process itself.
  console.info('[update] installed, relaunching');
  await invoke('plugin:process|restart');
}

/**
 * Inside the host: install a newer release if the update server has one, then relaunch.
 * Outside the host: nothing. Never rejects; a failure is written to the console and the
 * client works on.
 */
export async function checkForUpdate(): Promise<void> {
  if (!insideHost()) return;
  try {
    await installUpdate();
  } catch (error) {
    console.error('[update] check/install failed', error);
  }
}
