import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';

/** The three base URLs the client is built with. */
export interface Endpoints {
  apiUrl: string;
  kratosUrl: string;
  powersyncUrl: string;
}

/**
 * Read the endpoints from a deployment file. Paths are appended to these URLs by plain
 * concatenation, so a trailing slash is dropped here once rather than at every call.
 * Throw when the file is missing, is not JSON, or lacks an absolute http(s) URL.
 */
export function readEndpoints(file: string): Endpoints {
  const settings: unknown = JSON.parse(readFileSync(file, 'utf8'));
  if (typeof settings !== 'object' || settings === null) {
    throw new Error(`deployment file ${file} must hold a JSON object`);
  }
  const values = settings as Record<string, unknown>;
  const pick = (key: keyof Endpoints): string => {
    const value = values[key];
    if (typeof value !== 'string' || !/^https?:\/\/[^/]/.test(value)) {
      throw new Error(`deployment file ${file}: ${key} must be an absolute http(s) URL`);
    }
    return value.replace(/\/+$/, '');
  };
  return { apiUrl: pick('apiUrl'), kratosUrl: pick('kratosUrl'), powersyncUrl: pick('powersyncUrl') };
}

/** The deployment file named by TAVRIN_DEPLOYMENT, else the sandbox deployment of the repo. */
export function deploymentFile(clientDir: string, env: NodeJS.ProcessEnv = process.env): string {
  return resolve(clientDir, env.TAVRIN_DEPLOYMENT ?? '../deploy/sandbox.json');
}
