// What the modules keep in memory of the signed-in user (a directory listed for the
// palette…), under the id of the module that keeps it.
const forgets = new Map<string, readonly (() => void)[]>();

/**
 * Run `forget` at every sign-out, before another user may sign in: `owner`'s things of the
 * user leaving are dropped. Replaces what `owner` gave before.
 */
export function forgetAtSignOut(owner: string, forget: readonly (() => void)[]): void {
  forgets.set(owner, forget);
}

/** Drop what every owner keeps of the user leaving; one that fails is logged and the others still run. Never throws. */
export function forgetSignedOutUser(): void {
  for (const [owner, forget] of forgets) {
    for (const drop of forget) {
      try {
        drop();
      } catch (error) {
        console.error(`[tavrin] ${owner} could not forget the user leaving:`, error);
      }
    }
  }
}
