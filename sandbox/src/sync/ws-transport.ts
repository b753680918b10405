import type { WebSocket, RawData } from "ws";
import { serialize } from "bson";
import type { Db } from "../db/open.js";
import type { Service } from "../net/service.js";
import { SyncSession, type SyncRequest } from "./session.js";
import { authorize, authorizationFailed } from "./auth.js";
import {
  decodeFrame, errorFrame, completeFrame, keepaliveFrame, payloadFrame, ErrorCode, Flags, FrameError, FrameType, type Frame,
} from "./rsocket.js";
import { isObject } from "../util/http.js";
import { streamPath } from "./paths.js";

function parseJson(buf: Buffer | undefined): Record<string, unknown> | null {
  try {
    const value: unknown = JSON.parse((buf ?? Buffer.alloc(0)).toString("utf8"));
    return isObject(value) ? value : null;
  } catch {
    return null;
  }
}

/**
 * The sync stream over a WebSocket, one RSocket frame per message: SETUP carries the token,
 * REQUEST_STREAM the sync request; every line goes out as one BSON PAYLOAD within the
 * client's request-N window.
 */
export function serveWebSocket(ws: WebSocket, db: Db, service: Service): void {
  let setupMetadata: Record<string, unknown> | null = null;
  let streamId = 0;
  let credits = 0;
  let session: SyncSession | null = null;
  let closing = false;

  const send = (frame: Buffer) => ws.readyState === ws.OPEN && ws.send(frame);

  const finish = (last: Buffer) => {
    if (closing) return;
    closing = true;
    session?.close();
    session = null;
    send(last);
    // The client closes on its own; this only bounds a client that does not.
    setTimeout(() => ws.terminate(), 2000).unref();
  };

  // A lost connection: no frame, no close handshake. It comes once the client has taken in
  // every payload sent (it asks for one more after each), so none is lost on the way.
  let unanswered = 0;
  let dropping = false;
  const dropWhenTakenIn = () => dropping && unanswered <= 0 && ws.terminate();
  const drop = () => {
    closing = dropping = true;
    session?.close();
    session = null;
    setTimeout(() => ws.terminate(), 2000).unref();
    dropWhenTakenIn();
  };

  const pump = () => {
    while (session && credits > 0 && service.mode === "up") {
      const line = session.pull();
      if (line === null) return;
      if (line === "end") return finish(completeFrame(streamId));
      if ("checkpoint_complete" in line && service.fault("GET", streamPath, ["drop"])) return drop();
      send(payloadFrame(streamId, Buffer.from(serialize(line))));
      credits -= 1;
      unanswered += 1;
    }
  };
  const onMode = () => pump();
  service.on("mode", onMode);

  const open = (frame: Frame) => {
    streamId = frame.streamId;
    credits = frame.requestN ?? 0;
    const token = typeof setupMetadata?.token === "string" ? setupMetadata.token : undefined;
    const claims = authorize(db, token);
    if (!claims) return finish(errorFrame(streamId, ErrorCode.APPLICATION_ERROR, authorizationFailed));
    const request = parseJson(frame.data);
    if (!request) return finish(errorFrame(streamId, ErrorCode.APPLICATION_ERROR, "[PSYNC_S2001] Invalid sync request"));
    session = new SyncSession(db, claims, request as SyncRequest);
    session.on("readable", pump);
    pump();
  };

  const onFrame = (frame: Frame) => {
    switch (frame.type) {
      case FrameType.SETUP:
        setupMetadata = parseJson(frame.metadata);
        break;
      case FrameType.REQUEST_STREAM:
        if (session || closing) return finish(errorFrame(frame.streamId, ErrorCode.APPLICATION_ERROR, "[PSYNC_S2002] One stream per connection"));
        open(frame);
        break;
      case FrameType.REQUEST_N:
        credits += frame.requestN ?? 0;
        unanswered -= frame.requestN ?? 0;
        dropWhenTakenIn();
        pump();
        break;
      case FrameType.KEEPALIVE:
        if (frame.flags & Flags.RESPOND && service.mode === "up") send(keepaliveFrame());
        break;
      case FrameType.CANCEL:
        session?.close();
        session = null;
        break;
    }
  };

  ws.on("message", (data: RawData) => {
    try {
      onFrame(decodeFrame(Buffer.isBuffer(data) ? data : Buffer.concat(data as Buffer[])));
    } catch (e) {
      if (!(e instanceof FrameError)) throw e;
      finish(errorFrame(0, ErrorCode.INVALID, e.message));
    }
  });
  ws.on("close", () => {
    service.off("mode", onMode);
    session?.close();
    session = null;
  });
}
