import type { Server as HttpServer, IncomingMessage, ServerResponse } from "node:http";
import type { Server as HttpsServer } from "node:https";
import type { Socket } from "node:net";
import { EventEmitter } from "node:events";
import type { Duplex } from "node:stream";
import { faultBody, fillMarker, type Fault, type FaultKind, type Faults } from "../control/faults.js";

export type Mode = "up" | "refuse" | "hang";

type RequestHandler = (req: IncomingMessage, res: ServerResponse) => void;
type UpgradeHandler = (req: IncomingMessage, socket: Duplex, head: Buffer) => void;

/**
 * One listening service that fault tests can pause: "refuse" closes the port (connections
 * refused), "hang" accepts connections and answers nothing until resumed.
 */
export class Service extends EventEmitter {
  mode: Mode = "up";
  port = 0;
  private sockets = new Set<Socket>();
  private held = new Set<Socket>();
  private stopHooks: (() => void)[] = [];

  constructor(
    readonly name: string,
    readonly server: HttpServer | HttpsServer,
    private readonly faults: Faults,
    private readonly host = "127.0.0.1",
  ) {
    super();
    const track = (socket: Socket) => {
      this.sockets.add(socket);
      socket.on("close", () => {
        this.sockets.delete(socket);
        this.held.delete(socket);
      });
    };
    server.on("connection", track);
    server.on("secureConnection", track);
  }

  /** Wraps a request handler with the pause and fault checks. */
  guard(handler: RequestHandler): RequestHandler {
    return (req, res) => {
      if (this.mode === "hang") {
        this.held.add(req.socket);
        return;
      }
      const path = new URL(req.url ?? "/", "http://x").pathname;
      const fault = this.faults.take(this.name, req.method ?? "GET", path, ["status", "cut", "slow", "large"]);
      if (fault?.kind === "slow") {
        setTimeout(() => handler(req, res), fault.delayMs ?? 0);
        return;
      }
      if (fault?.kind === "large") {
        sendLarge(res, fault);
        return;
      }
      if (fault?.kind === "cut") cutShort(res);
      else if (fault) {
        const { body, type } = faultBody(fault);
        res.writeHead(fault.status, { "Content-Type": type, "Content-Length": Buffer.byteLength(body) });
        res.end(body);
        return;
      }
      handler(req, res);
    };
  }

  guardUpgrade(handler: UpgradeHandler): UpgradeHandler {
    return (req, socket, head) => {
      if (this.mode === "hang") {
        this.held.add(req.socket);
        return;
      }
      const path = new URL(req.url ?? "/", "http://x").pathname;
      const fault = this.faults.take(this.name, "GET", path, ["status"]);
      if (fault) {
        const { body, type } = faultBody(fault);
        socket.end(`HTTP/1.1 ${fault.status} Fault\r\nContent-Type: ${type}\r\nContent-Length: ${Buffer.byteLength(body)}\r\nConnection: close\r\n\r\n${body}`);
        return;
      }
      handler(req, socket, head);
    };
  }

  /** Consumes a fault of one of `kinds` set on this service for the request, if any. */
  fault(method: string, path: string, kinds: readonly FaultKind[]): Fault | null {
    return this.faults.take(this.name, method, path, kinds);
  }

  async start(port: number): Promise<void> {
    await new Promise<void>((resolve, reject) => {
      this.server.once("error", reject);
      this.server.listen(port, this.host, () => {
        this.server.off("error", reject);
        resolve();
      });
    });
    const address = this.server.address();
    this.port = typeof address === "object" && address ? address.port : port;
  }

  async pause(mode: Exclude<Mode, "up">): Promise<void> {
    if (this.mode !== "up") await this.resume();
    this.mode = mode;
    if (mode === "refuse") await this.closePort();
    this.emit("mode", mode);
  }

  async resume(): Promise<void> {
    const was = this.mode;
    this.mode = "up";
    if (was === "refuse") await this.start(this.port);
    // Requests held while hanging are dropped: their clients see a reset and retry.
    for (const socket of this.held) socket.destroy();
    this.held.clear();
    this.emit("mode", "up");
  }

  /** Runs when the service stops for good (not when a fault test pauses it). */
  onStop(hook: () => void): void {
    this.stopHooks.push(hook);
  }

  async stop(): Promise<void> {
    for (const hook of this.stopHooks) hook();
    if (this.mode !== "refuse") await this.closePort();
    this.mode = "refuse";
  }

  private closePort(): Promise<void> {
    const closed = new Promise<void>((resolve) => this.server.close(() => resolve()));
    for (const socket of this.sockets) socket.destroy();
    return closed;
  }
}

/**
 * Makes the response's end send only the first half of its last chunk (the whole body of a
 * JSON answer) after the head, then close the connection once that much has left.
 */
function cutShort(res: ServerResponse): void {
  res.end = ((chunk?: unknown) => {
    const body = typeof chunk === "string" || Buffer.isBuffer(chunk) ? Buffer.from(chunk) : Buffer.alloc(0);
    res.write(body.subarray(0, Math.floor(body.length / 2)), () => res.destroy());
    return res;
  }) as ServerResponse["end"];
}

const fillPiece = Buffer.alloc(64 * 1024, "a");

/**
 * Answers a "large" fault: the head without a Content-Length, the body's text before the
 * marker, `fillBytes` letters piece by piece as fast as the client reads them, then the
 * text after it. Stops when the client closes the connection.
 */
function sendLarge(res: ServerResponse, fault: Fault): void {
  const [before = "", after = ""] = (fault.body ?? fillMarker).split(fillMarker);
  res.writeHead(fault.status, { "Content-Type": "application/json" });
  res.write(before);
  let left = fault.fillBytes ?? 0;
  let closed = false;
  res.on("close", () => (closed = true));
  const pump = (): void => {
    while (!closed && left > 0) {
      const piece = left >= fillPiece.length ? fillPiece : fillPiece.subarray(0, left);
      left -= piece.length;
      if (!res.write(piece)) {
        res.once("drain", pump);
        return;
      }
    }
    if (!closed) res.end(after);
  };
  pump();
}

