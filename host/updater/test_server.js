// Loopback HTTPS server for the updater's tests. Serves the routes of routes.json in the
// folder given as argument ("BASE" in bodies becomes this server's origin; "endless"
// routes stream for ever); prints its port, and ends when its standard input closes.
const https = require('https');
const fs = require('fs');
const path = require('path');

const dir = process.argv[2];
const routes = JSON.parse(fs.readFileSync(path.join(dir, 'routes.json'), 'utf8'));
const read = (name) => fs.readFileSync(path.join(dir, name));

const tls = { key: read('server.key'), cert: read('server.pem') };
const server = https.createServer(tls, (req, res) => {
  const base = `https://127.0.0.1:${server.address().port}`;
  if (req.url === '/echo-headers.json') {
    res.setHeader('content-type', 'application/json');
    const notes = JSON.stringify(req.headers);
    res.end(JSON.stringify({ version: '0.1.2', notes, url: `${base}/x`, signature: 'c2ln' }));
    return;
  }
  const route = routes[req.url];
  if (!route) {
    res.statusCode = 404;
    res.end();
    return;
  }
  res.statusCode = route.status || 200;
  for (const [name, value] of Object.entries(route.headers || {})) res.setHeader(name, value);
  if (route.endless) {
    // Never ends: only a client that stops reading on its own gets past this route.
    const piece = Buffer.alloc(64 * 1024, 0x41);
    const pump = () => {
      while (!res.destroyed && res.write(piece));
    };
    res.on('drain', pump);
    res.on('close', () => res.off('drain', pump));
    pump();
    return;
  }
  if (route.file) {
    const body = read(route.file);
    if (route.chunked) {
      res.write(body.subarray(0, 10));
      res.end(body.subarray(10));
    } else {
      res.setHeader('content-length', body.length);
      res.end(body);
    }
    return;
  }
  res.end((route.body || '').replaceAll('BASE', base));
});
server.listen(0, '127.0.0.1', () => process.stdout.write(`${server.address().port}\n`));
process.stdin.on('end', () => process.exit(0));
process.stdin.resume();
