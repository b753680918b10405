import { insideHost, invoke, listenToHostEvent } from '../bridge';
import { startRecord, startRecordWritten } from '../start/startPage';

/** Levels of the host log, as the host numbers them. */
export const LogLevel = { Trace: 1, Debug: 2, Info: 3, Warn: 4, Error: 5 } as const;

// The caller's place, as "function@file:line:column", from the second frame of the stack
// (the first is `info` itself).
function callerLocation(): string | undefined {
  const frames = (new Error().stack ?? '').split('\n').filter((line) => line.includes(':'));
  const caller = frames[2] ?? frames[1];
  return caller?.trim().replace(/^at /, '') || undefined;
}

function record(level: number, message: string, location: string | undefined): Promise<void> {
  return invoke<null>('plugin:log|log', { level, message, ...(location ? { location } : {}) }).then(() => undefined);
}

/** Write one record at level Info to the host log. Resolve once written; reject with the host's text. */
export function info(message: string): Promise<void> {
  return record(LogLevel.Info, message, callerLocation());
}

/** Write one record at level Warn to the host log. Resolve once written; reject with the host's text. */
export function warn(message: string): Promise<void> {
  return record(LogLevel.Warn, message, callerLocation());
}

// Terminal colour sequences the host might put into a record.
// eslint-disable-next-line no-control-regex -- the escape character is what is matched
const colourEscapes = /\u001b\[[0-9;]*m/g;

type LogRecord = { level?: number; message?: string };

/**
 * Copy the host's "log://log" events to the page console, at their level. Resolve with a
 * function that ends the subscription.
 */
export function attachConsole(): Promise<() => Promise<void>> {
  return listenToHostEvent('log://log', (payload) => {
    const { level = LogLevel.Info, message = '' } = (payload as LogRecord | undefined) ?? {};
    const text = message.replace(colourEscapes, '');
    if (level >= LogLevel.Error) console.error(text);
    else if (level === LogLevel.Warn) console.warn(text);
    else if (level === LogLevel.Info) console.info(text);
    // eslint-disable-next-line no-console -- records below Info belong on the console's debug level
    else console.debug(text);
  });
}

/**
 * Inside the host: attach the console, then write the start-up record, unless the start
 * page writes it itself at its first frame.
 */
export async function logStartup(): Promise<void> {
  if (!insideHost()) return;
  await attachConsole();
  if (!startRecordWritten()) await info(startRecord());
}
