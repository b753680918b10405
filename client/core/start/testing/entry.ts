// Stands in for the client's script in the start page script's tests.
(globalThis as { startPageEntryRan?: () => void }).startPageEntryRan?.();
