// The test side of the Chromium lane's wire (host/lane/frames.hpp): starts the windowless
// lane host (build/testing/tavrin-lane-host) with the run's environment, and speaks its
// frames over the host's standard input and output. Here stands what the WebView2 runtime
// would hand the Windows backend, and what it answers.

import { spawn, type ChildProcess } from 'node:child_process';
import { openSync } from 'node:fs';
import { join } from 'node:path';
import { repo } from './paths.ts';

export const laneHostProgram = process.env.TAVRIN_LANE_HOST ?? join(repo, 'build/testing/tavrin-lane-host');

/** The most bytes of one frame from the host: a whole bundle file or a large answer line. */
const maxFrameBytes = 512 * 1024 * 1024;

export interface Hello {
  origin: string;
  start: string;
  /** What every document gets, in order: the prelude, the bridge, the host's own scripts. */
  scripts: string[];
  /** The Windows web view's additional browser arguments for this deployment. */
  browserArguments: string;
}

export interface BundleAnswer {
  status: number;
  reason: string;
  headers: [string, string][];
  body: Buffer;
}

function frame(kind: string, ...parts: (string | Buffer)[]): Buffer {
  const body = Buffer.concat([Buffer.from(kind, 'latin1'), ...parts.map((p) => (typeof p === 'string' ? Buffer.from(p, 'utf8') : p))]);
  const length = Buffer.alloc(4);
  length.writeUInt32LE(body.length);
  return Buffer.concat([length, body]);
}

function id(n: number): Buffer {
  const bytes = Buffer.alloc(4);
  bytes.writeUInt32LE(n);
  return bytes;
}

export class LaneHost {
  private readonly pending = new Map<number, (payload: Buffer) => void>();
  private nextId = 1;
  private buffered: Buffer = Buffer.alloc(0);
  private helloSeen!: (hello: Hello) => void;
  private gone = false;
  /** The host's hello, once it has started. */
  readonly hello: Promise<Hello>;
  /** Each web message the host posts to the page, in order. */
  onPost: (line: string) => void = () => undefined;
  /** Called once when the host has ended. */
  onExit: (code: number | null) => void = () => undefined;

  private constructor(readonly process: ChildProcess) {
    this.hello = new Promise<Hello>((resolve, reject) => {
      this.helloSeen = resolve;
      process.once('exit', (code) => reject(new Error(`the lane host ended before its hello (exit ${code})`)));
    });
    process.stdout!.on('data', (chunk: Buffer) => this.take(chunk));
    process.once('exit', (code) => {
      this.gone = true;
      for (const answer of this.pending.values()) answer(Buffer.alloc(0));
      this.pending.clear();
      this.onExit(code);
    });
  }

  static start(env: NodeJS.ProcessEnv, logFile: string): LaneHost {
    const log = openSync(logFile, 'a');
    return new LaneHost(spawn(laneHostProgram, [], { env, stdio: ['pipe', 'pipe', log] }));
  }

  private take(chunk: Buffer): void {
    this.buffered = this.buffered.length ? Buffer.concat([this.buffered, chunk]) : chunk;
    while (this.buffered.length >= 4) {
      const length = this.buffered.readUInt32LE(0);
      if (length === 0 || length > maxFrameBytes) {
        this.process.kill();
        throw new Error(`lane host: a frame of ${length} bytes`);
      }
      if (this.buffered.length < 4 + length) return;
      const payload = this.buffered.subarray(4, 4 + length);
      this.buffered = this.buffered.subarray(4 + length);
      this.dispatch(String.fromCharCode(payload[0]!), payload.subarray(1));
    }
  }

  private dispatch(kind: string, fields: Buffer): void {
    if (kind === 'h') return this.helloSeen(JSON.parse(fields.toString('utf8')) as Hello);
    if (kind === 'p') return this.onPost(fields.toString('utf8'));
    if (kind === 'r' || kind === 'v') {
      const answer = this.pending.get(fields.readUInt32LE(0));
      this.pending.delete(fields.readUInt32LE(0));
      answer?.(fields.subarray(4));
    }
  }

  private send(data: Buffer): void {
    if (!this.gone) this.process.stdin!.write(data);
  }

  private ask(kind: string, uri: string): Promise<Buffer> {
    const n = this.nextId++;
    return new Promise((resolve) => {
      this.pending.set(n, resolve);
      this.send(frame(kind, id(n), uri));
    });
  }

  /** The bundle's answer to a request on the app origin. */
  async request(uri: string): Promise<BundleAnswer> {
    const fields = await this.ask('q', uri);
    const cut = fields.indexOf(0x0a);
    if (cut < 0) return { status: 503, reason: 'Service Unavailable', headers: [], body: Buffer.from('the lane host is gone') };
    const head = JSON.parse(fields.subarray(0, cut).toString('utf8')) as Omit<BundleAnswer, 'body'>;
    return { ...head, body: fields.subarray(cut + 1) };
  }

  /** Whether the view or a frame may go to `uri`. */
  async navigationAllowed(uri: string): Promise<boolean> {
    return (await this.ask('n', uri)).toString('latin1') === '1';
  }

  message(source: string, topFrame: boolean, text: string): void {
    this.send(frame('m', topFrame ? '1' : '0', source, '\n', text));
  }
  newDocument(): void {
    this.send(frame('d'));
  }
  shown(uri: string): void {
    this.send(frame('s', uri));
  }
  newWindow(uri: string): void {
    this.send(frame('w', uri));
  }

  /** Ends the host: its input closes, as the runtime going away. */
  async stop(): Promise<void> {
    if (this.gone) return;
    const ended = new Promise<void>((resolve) => this.process.once('exit', () => resolve()));
    this.process.stdin!.end();
    const timer = setTimeout(() => this.process.kill('SIGKILL'), 5000);
    await ended;
    clearTimeout(timer);
  }
}
