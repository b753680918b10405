/** RSocket 1.0 frames as the sync client sends them over a WebSocket: no length prefix. */
export const FrameType = { SETUP: 0x01, KEEPALIVE: 0x03, REQUEST_STREAM: 0x06, REQUEST_N: 0x08, CANCEL: 0x09, PAYLOAD: 0x0a, ERROR: 0x0b } as const;

export const Flags = { METADATA: 0x100, RESUME: 0x80, RESPOND: 0x80, FOLLOWS: 0x80, COMPLETE: 0x40, NEXT: 0x20 } as const;

export const ErrorCode = { APPLICATION_ERROR: 0x201, REJECTED_SETUP: 0x3, INVALID: 0x204 } as const;

export interface Frame {
  streamId: number;
  type: number;
  flags: number;
  requestN?: number;       // REQUEST_STREAM (initial N) and REQUEST_N
  metadata?: Buffer;
  data?: Buffer;
}

export class FrameError extends Error {}

function need(buf: Buffer, offset: number, length: number): void {
  if (offset + length > buf.length) throw new FrameError("truncated frame");
}

function readPayload(buf: Buffer, offset: number, flags: number): Pick<Frame, "metadata" | "data"> {
  let metadata: Buffer | undefined;
  if (flags & Flags.METADATA) {
    need(buf, offset, 3);
    const length = buf.readUIntBE(offset, 3);
    need(buf, offset + 3, length);
    metadata = buf.subarray(offset + 3, offset + 3 + length);
    offset += 3 + length;
  }
  return { metadata, data: buf.subarray(offset) };
}

export function decodeFrame(buf: Buffer): Frame {
  need(buf, 0, 6);
  const streamId = buf.readUInt32BE(0) & 0x7fffffff;
  const word = buf.readUInt16BE(4);
  const frame: Frame = { streamId, type: word >> 10, flags: word & 0x3ff };
  let offset = 6;
  switch (frame.type) {
    case FrameType.SETUP: {
      need(buf, offset, 12);
      offset += 12; // version, keepalive interval, max lifetime
      if (frame.flags & Flags.RESUME) {
        need(buf, offset, 2);
        offset += 2 + buf.readUInt16BE(offset);
      }
      for (let i = 0; i < 2; i++) {
        need(buf, offset, 1);
        offset += 1 + buf.readUInt8(offset); // metadata then data MIME type
      }
      return { ...frame, ...readPayload(buf, offset, frame.flags) };
    }
    case FrameType.REQUEST_STREAM:
      need(buf, offset, 4);
      return { ...frame, requestN: buf.readUInt32BE(offset), ...readPayload(buf, offset + 4, frame.flags) };
    case FrameType.REQUEST_N:
      need(buf, offset, 4);
      return { ...frame, requestN: buf.readUInt32BE(offset) };
    case FrameType.KEEPALIVE:
      need(buf, offset, 8);
      return { ...frame, data: buf.subarray(offset + 8) };
    case FrameType.PAYLOAD:
      return { ...frame, ...readPayload(buf, offset, frame.flags) };
    default:
      return { ...frame, data: buf.subarray(offset) };
  }
}

function header(streamId: number, type: number, flags: number): Buffer {
  const head = Buffer.alloc(6);
  head.writeUInt32BE(streamId, 0);
  head.writeUInt16BE((type << 10) | flags, 4);
  return head;
}

export const payloadFrame = (streamId: number, data: Buffer, flags: number = Flags.NEXT): Buffer =>
  Buffer.concat([header(streamId, FrameType.PAYLOAD, flags), data]);

export const completeFrame = (streamId: number): Buffer => header(streamId, FrameType.PAYLOAD, Flags.COMPLETE);

export const keepaliveFrame = (respond = false): Buffer =>
  Buffer.concat([header(0, FrameType.KEEPALIVE, respond ? Flags.RESPOND : 0), Buffer.alloc(8)]);

export function errorFrame(streamId: number, code: number, message: string): Buffer {
  const body = Buffer.alloc(4);
  body.writeUInt32BE(code, 0);
  return Buffer.concat([header(streamId, FrameType.ERROR, 0), body, Buffer.from(message, "utf8")]);
}

/** Builds client frames; the sandbox's tests speak as the sync client does. */
export function setupFrame(metadata: object): Buffer {
  const mime = Buffer.from("application/json");
  const fixed = Buffer.alloc(12);
  fixed.writeUInt16BE(1, 0);
  fixed.writeUInt16BE(0, 2);
  fixed.writeUInt32BE(20000, 4);
  fixed.writeUInt32BE(90000, 8);
  const mimes = Buffer.concat([Buffer.from([mime.length]), mime, Buffer.from([mime.length]), mime]);
  return Buffer.concat([header(0, FrameType.SETUP, Flags.METADATA), fixed, mimes, withMetadata(Buffer.from(JSON.stringify(metadata)))]);
}

export function requestStreamFrame(streamId: number, n: number, metadata: object, data: Buffer): Buffer {
  const initial = Buffer.alloc(4);
  initial.writeUInt32BE(n, 0);
  return Buffer.concat([header(streamId, FrameType.REQUEST_STREAM, Flags.METADATA), initial, withMetadata(Buffer.from(JSON.stringify(metadata))), data]);
}

export function requestNFrame(streamId: number, n: number): Buffer {
  const body = Buffer.alloc(4);
  body.writeUInt32BE(n, 0);
  return Buffer.concat([header(streamId, FrameType.REQUEST_N, 0), body]);
}

function withMetadata(metadata: Buffer): Buffer {
  const length = Buffer.alloc(3);
  length.writeUIntBE(metadata.length, 0, 3);
  return Buffer.concat([length, metadata]);
}
