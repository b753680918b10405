/**
 * What a fault does to a matching request:
 * - "status": answers `status` (and `body`) instead of the service;
 * - "cut": lets the service answer, but sends its head and only half its body, then closes
 *   the connection (a response cut short);
 * - "drop": on the sync stream, sends a checkpoint's lines and closes the connection where
 *   its `checkpoint_complete` would go (a stream dropped mid-checkpoint);
 * - "slow": lets the service answer, `delayMs` late (an answer overtaken by a later one);
 * - "large": answers `status` with `body` whose "{fill}" becomes `fillBytes` letters, streamed
 *   without a Content-Length (a hostile answer of any size, read until the client gives up).
 */
export type FaultKind = "status" | "cut" | "drop" | "slow" | "large";

export const faultKinds: readonly FaultKind[] = ["status", "cut", "drop", "slow", "large"];

/** Where a "large" fault's body takes its filler. */
export const fillMarker = "{fill}";
/** The largest filler a "large" fault sends: more than any client should read. */
export const maxFillBytes = 512 * 1024 * 1024;

/** A route made to fail a number of times, for fault tests. */
export interface Fault {
  service: string;
  kind: FaultKind;
  method?: string;     // any method when absent
  path: string;        // exact path, or a prefix when it ends with "*"
  status: number;      // for "status" faults
  remaining: number;
  body?: string;       // raw body; a JSON {"message"} when absent
  delayMs?: number;    // for "slow" faults
  fillBytes?: number;  // for "large" faults
}

export class Faults {
  private list: Fault[] = [];

  add(fault: Fault): void {
    this.list.push(fault);
  }

  clear(): void {
    this.list = [];
  }

  all(): readonly Fault[] {
    return this.list;
  }

  /** Consumes one failure of the first fault of one of `kinds` matching the request, if any. */
  take(service: string, method: string, path: string, kinds: readonly FaultKind[]): Fault | null {
    const fault = this.list.find((f) =>
      f.service === service && kinds.includes(f.kind) && (!f.method || f.method === method) && matches(f.path, path));
    if (!fault) return null;
    fault.remaining -= 1;
    if (fault.remaining <= 0) this.list = this.list.filter((f) => f !== fault);
    return fault;
  }
}

const matches = (pattern: string, path: string): boolean =>
  pattern.endsWith("*") ? path.startsWith(pattern.slice(0, -1)) : pattern === path;

export function faultBody(fault: Fault): { body: string; type: string } {
  if (fault.body !== undefined) return { body: fault.body, type: "text/plain; charset=utf-8" };
  return { body: JSON.stringify({ message: `panne simulée (${fault.status})` }), type: "application/json" };
}
