// axe-core run inside the program's page: its source is handed to the page once per
// document, then each check answers the violations of impact "serious" or "critical".

import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import type { Session } from './webdriver.ts';

const axeSource = readFileSync(createRequire(import.meta.url).resolve('axe-core/axe.min.js'), 'utf8');

export interface AxeNode {
  target: string;
  html: string;
  /** For colour contrast: the colours axe measured, as #rrggbb, and their ratio. */
  fgColor?: string;
  bgColor?: string;
  contrastRatio?: number;
}

export interface AxeViolation {
  id: string;
  impact: string;
  help: string;
  nodes: AxeNode[];
}

/** The serious and critical violations axe finds in the page as it is drawn now. */
export async function seriousViolations(session: Session): Promise<AxeViolation[]> {
  const loaded = await session.execute<boolean>('return typeof window.axe === "object";');
  if (!loaded) await session.execute(`${axeSource}\nif (typeof axe !== "undefined") window.axe = axe;`);
  const outcome = await session.executeAsync<{ violations?: AxeViolation[]; error?: string }>(
    `const done = arguments[arguments.length - 1];
     window.axe.run(document, { resultTypes: ['violations'] }).then(
       (results) => done({ violations: results.violations
         .filter((v) => v.impact === 'serious' || v.impact === 'critical')
         .map((v) => ({ id: v.id, impact: v.impact, help: v.help, nodes: v.nodes.map((n) => {
           const data = n.any.concat(n.all, n.none).map((c) => c.data).find((d) => d && d.fgColor) ?? {};
           return { target: n.target.join(' '), html: n.html.slice(0, 160), fgColor: data.fgColor, bgColor: data.bgColor, contrastRatio: data.contrastRatio };
         }) })) }),
       (error) => done({ error: String(error) }));`,
  );
  if (outcome.error !== undefined) throw new Error(`axe failed: ${outcome.error}`);
  return outcome.violations!;
}

/** The buttons in sight whose accessible name, as axe computes it, is a glyph ("✕") or nothing. */
export async function buttonsWithoutWords(session: Session): Promise<string[]> {
  return session.execute<string[]>(
    `const axe = window.axe;
     axe.setup(document);
     try {
       return [...document.querySelectorAll('button, [role="button"]')]
         .filter((b) => b.getClientRects().length > 0 && getComputedStyle(b).visibility === 'visible')
         .map((b) => [b, axe.commons.text.accessibleTextVirtual(axe.utils.getNodeFromTree(b))])
         .filter(([, name]) => !/[\\p{L}\\p{N}]/u.test(name))
         .map(([b, name]) => JSON.stringify(name) + ' ' + b.outerHTML.slice(0, 120));
     } finally {
       axe.teardown();
     }`,
  );
}
