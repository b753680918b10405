// The deployment the program under test was built with: TAVRIN_DEPLOYMENT (relative to the
// repository; default deploy/sandbox.json). Its service URLs are the sandbox's, and it
// names the sandbox's control port.

import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { repo } from './harness.ts';

export const deploymentFile = resolve(repo, process.env.TAVRIN_DEPLOYMENT || 'deploy/sandbox.json');

const settings = JSON.parse(readFileSync(deploymentFile, 'utf8')) as Record<string, unknown>;

function url(key: string): string {
  const value = settings[key];
  if (typeof value !== 'string') throw new Error(`${deploymentFile}: ${key} is missing`);
  return value.replace(/\/+$/, '');
}

function controlPort(): number {
  const port = settings.sandboxControlPort;
  if (typeof port !== 'number' || !Number.isInteger(port)) throw new Error(`${deploymentFile}: sandboxControlPort is missing`);
  return port;
}

export const apiUrl = url('apiUrl');
export const kratosUrl = url('kratosUrl');
export const syncUrl = url('powersyncUrl');
export const controlUrl = `http://127.0.0.1:${controlPort()}`;
