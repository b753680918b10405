// Module ids name folders, storage keys and intent prefixes, hence the narrow alphabet.
export const MODULE_ID_RULE = /^[a-z0-9][a-z0-9-]{0,62}$/;

/** Throw unless `id` may name a module. */
export function checkModuleId(id: string): void {
  if (!MODULE_ID_RULE.test(id)) {
    throw new Error(`module id "${id}" cannot exist in the extension catalog — must match ${String(MODULE_ID_RULE)}`);
  }
}
