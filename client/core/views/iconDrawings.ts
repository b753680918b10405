import type { IconNode } from 'lucide';

// Loaded on the first icon drawn, so the table of some two thousand icons stays out of
// the start-up script; each drawing is a chunk of its own, fetched on its first use.
const drawings = import.meta.glob<IconNode>('../../node_modules/lucide/dist/esm/icons/*.mjs', { import: 'default' });
const aliasSource = import.meta.glob<string>('../../node_modules/lucide/dist/esm/iconsAndAliases.mjs', {
  query: '?raw',
  import: 'default',
});

const drawingPath = (file: string) => `../../node_modules/lucide/dist/esm/icons/${file}.mjs`;

// Lucide names an icon in kebab case and exports it in Pascal case; renamed icons keep
// their former names ("home", "bar-chart") only as extra Pascal-case exports.
export function pascalCase(name: string): string {
  return name
    .split('-')
    .map((part) => part.charAt(0).toUpperCase() + part.slice(1))
    .join('');
}

let aliases: Promise<Map<string, string>> | undefined;

/** Pascal-case export name → drawing file, read from the package's own export list. */
function aliasTable(): Promise<Map<string, string>> {
  aliases ??= Promise.all(Object.values(aliasSource).map((load) => load())).then((texts) => {
    const table = new Map<string, string>();
    for (const text of texts) {
      for (const [, names = '', file = ''] of text.matchAll(/export \{([^}]*)\} from '\.\/icons\/([a-z0-9-]+)\.mjs'/g)) {
        for (const [, exported = ''] of names.matchAll(/default as (\w+)/g)) table.set(exported, file);
      }
    }
    return table;
  });
  return aliases;
}

/** The drawing of the Lucide icon named `name` (current or former name), or undefined. */
export async function findDrawing(name: string): Promise<IconNode | undefined> {
  if (!/^[a-z0-9]+(-[a-z0-9]+)*$/.test(name)) return undefined;
  const direct = drawings[drawingPath(name)];
  if (direct) return direct();
  const file = (await aliasTable()).get(pascalCase(name));
  const aliased = file === undefined ? undefined : drawings[drawingPath(file)];
  return aliased?.();
}
