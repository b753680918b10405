export const streamPath = "/sync/stream";
