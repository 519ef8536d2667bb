// Serves the web build (build-web/) to a browser: only the page's own files,
// on 127.0.0.1 unless --lan is given.
//   node web/serve.js [--dir build-web] [--port 8080] [--lan]
'use strict';
const http = require('http');
const fs = require('fs');
const os = require('os');
const path = require('path');

// The files of the page, and nothing else of the folder (it also holds the
// build's own files, CMakeCache.txt among them).
const FILES = {
  'index.html': 'text/html; charset=utf-8',
  'page.js': 'text/javascript; charset=utf-8',
  'tressidor.js': 'text/javascript; charset=utf-8',
  'tressidor.wasm': 'application/wasm',
  'tressidor.data': 'application/octet-stream',
};

// The file a request's path names, or null: "/" is the page; a path that is
// not one of the page's files, or that tries to leave the folder, is none.
function fileFor(urlPath) {
  let p;
  try {
    p = decodeURIComponent(urlPath.split('?')[0]);
  } catch (e) {
    return null;
  }
  if (p === '/' || p === '') return 'index.html';
  if (!p.startsWith('/') || p.includes('\\') || p.includes('\0')) return null;
  const name = p.slice(1);
  if (name.includes('/') || name.includes('..')) return null;
  return Object.prototype.hasOwnProperty.call(FILES, name) ? name : null;
}

function handler(dir) {
  return (req, res) => {
    if (req.method !== 'GET' && req.method !== 'HEAD') {
      res.writeHead(405, { Allow: 'GET, HEAD' });
      return res.end();
    }
    const name = fileFor(req.url || '/');
    if (!name) {
      res.writeHead(404, { 'Content-Type': 'text/plain' });
      return res.end('not found\n');
    }
    const file = path.join(dir, name);
    fs.stat(file, (err, st) => {
      if (err || !st.isFile()) {
        res.writeHead(404, { 'Content-Type': 'text/plain' });
        return res.end('not built yet: run scripts/web\n');
      }
      res.writeHead(200, {
        'Content-Type': FILES[name],
        'Content-Length': st.size,
        'Cache-Control': 'no-cache',
        'X-Content-Type-Options': 'nosniff',
      });
      if (req.method === 'HEAD') return res.end();
      fs.createReadStream(file).pipe(res);
    });
  };
}

// Starts serving `dir`; resolves to the server once it listens. Port 0 picks
// a free one; a busy port given tries the next few.
function startServer({ dir, host = '127.0.0.1', port = 0, tries = 20 }) {
  return new Promise((resolve, reject) => {
    const server = http.createServer(handler(dir));
    let attempt = 0;
    server.on('error', (err) => {
      if (err.code === 'EADDRINUSE' && port !== 0 && ++attempt < tries) server.listen(port + attempt, host);
      else reject(err);
    });
    server.listen(port, host, () => resolve(server));
  });
}

// The addresses a phone on the same network can open.
function lanAddresses() {
  const out = [];
  for (const list of Object.values(os.networkInterfaces()))
    for (const a of list || []) if (a.family === 'IPv4' && !a.internal) out.push(a.address);
  return out;
}

module.exports = { startServer, fileFor, lanAddresses };

if (require.main === module) {
  const args = process.argv.slice(2);
  let dir = path.join(__dirname, '..', 'build-web');
  let port = 8080;
  let lan = false;
  for (let i = 0; i < args.length; ++i) {
    if (args[i] === '--dir') dir = args[++i];
    else if (args[i] === '--port') port = Number(args[++i]);
    else if (args[i] === '--lan') lan = true;
    else {
      console.error(`serve: unknown option ${args[i]} (--dir D, --port N, --lan)`);
      process.exit(2);
    }
  }
  if (!Number.isInteger(port) || port < 0 || port > 65535) {
    console.error('serve: --port is a number from 0 to 65535');
    process.exit(2);
  }
  startServer({ dir, host: lan ? '0.0.0.0' : '127.0.0.1', port }).then((server) => {
    const p = server.address().port;
    console.log(`Tressidor: open http://127.0.0.1:${p}/ in a browser (Ctrl+C stops)`);
    if (lan) {
      const list = lanAddresses();
      if (list.length) console.log(`  on a phone on the same network: ${list.map((a) => `http://${a}:${p}/`).join('  ')}`);
      else console.log('  no network address found for a phone to reach');
    } else {
      console.log('  for a phone on the same network: ./play --web --lan');
    }
  }, (err) => {
    console.error(`serve: ${err.message}`);
    process.exit(1);
  });
}
