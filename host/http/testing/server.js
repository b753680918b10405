// Loopback server for the HTTP bridge's tests and benchmark. Plain HTTP/1.1 on one port,
// HTTP/2 over TLS (HTTP/1.1 allowed) on another when a certificate and key are given.
// Prints {"http": <port>, "https": <port>} as its first line; ends when stdin closes.
'use strict';
const http = require('node:http');
const http2 = require('node:http2');
const fs = require('node:fs');

const [certFile, keyFile] = process.argv.slice(2);

// The byte at offset i of every generated body; the tests check it.
const patternByte = (i) => (i * 7 + 3) & 0xff;
const block = Buffer.alloc(64 * 1024);

function sendBytes(res, total) {
  res.writeHead(200, { 'content-type': 'application/octet-stream', 'content-length': String(total) });
  let sent = 0;
  const pump = () => {
    while (sent < total) {
      const n = Math.min(block.length, total - sent);
      for (let k = 0; k < n; k++) block[k] = patternByte(sent + k);
      sent += n;
      if (!res.write(block.subarray(0, n))) return res.once('drain', pump);
    }
    res.end();
  };
  pump();
}

function route(req, res, body) {
  const url = new URL(req.url, 'http://127.0.0.1');
  const q = url.searchParams;
  switch (url.pathname) {
    case '/echo': {
      const headers = [];
      for (let i = 0; i < req.rawHeaders.length; i += 2) headers.push([req.rawHeaders[i], req.rawHeaders[i + 1]]);
      res.writeHead(200, { 'content-type': 'application/json' });
      return res.end(JSON.stringify({ method: req.method, path: req.url, headers, body: body.toString('base64') }));
    }
    case '/redirect': // ?to=<location>&hops=<n>&code=<status>: n redirects before reaching `to`
    {
      const hops = Number(q.get('hops') || '1');
      const to = q.get('to') || '/echo';
      const code = Number(q.get('code') || '302');
      const next = hops > 1 ? `/redirect?hops=${hops - 1}&code=${code}&to=${encodeURIComponent(to)}` : to;
      res.writeHead(code, { location: next });
      return res.end('moved');
    }
    case '/status':
      res.writeHead(Number(q.get('code')));
      return res.end();
    case '/empty':
      res.writeHead(200, { 'content-length': '0' });
      return res.end();
    case '/bytes':
      return sendBytes(res, Number(q.get('n')));
    case '/set-cookie':
      res.writeHead(200, { 'set-cookie': 'sid=s3cret; Max-Age=3600; Path=/; HttpOnly' });
      return res.end('ok');
    case '/reason':
      res.statusCode = 200;
      if (req.httpVersionMajor < 2) res.statusMessage = 'Fine Thanks';
      return res.end('ok');
    case '/hang':
      return; // never answered; the client gives up
    default:
      res.writeHead(404);
      return res.end('not found');
  }
}

function handler(req, res) {
  const chunks = [];
  req.on('data', (c) => chunks.push(c));
  req.on('end', () => route(req, res, Buffer.concat(chunks)));
}

const servers = [http.createServer(handler)];
if (certFile) {
  servers.push(http2.createSecureServer(
    { cert: fs.readFileSync(certFile), key: fs.readFileSync(keyFile), allowHTTP1: true }, handler));
}
Promise.all(servers.map((s) => new Promise((ok) => s.listen(0, '127.0.0.1', ok)))).then(() => {
  const ports = { http: servers[0].address().port, https: servers[1] ? servers[1].address().port : 0 };
  process.stdout.write(JSON.stringify(ports) + '\n');
});
process.stdin.on('end', () => process.exit(0));
process.stdin.resume();
