// The local server of ./play --web: the page's own files and nothing else of
// build-web/ (which also holds CMakeCache.txt and the build's files), and no
// way out of the folder.
'use strict';
const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('fs');
const os = require('os');
const path = require('path');
const http = require('http');
const { startServer, fileFor } = require('../serve.js');

let server, base, dir;
before(async () => {
  dir = fs.mkdtempSync(path.join(os.tmpdir(), 'tressidor-serve-'));
  fs.writeFileSync(path.join(dir, 'index.html'), '<!doctype html>page');
  fs.writeFileSync(path.join(dir, 'tressidor.wasm'), Buffer.from([0, 0x61, 0x73, 0x6d]));
  fs.writeFileSync(path.join(dir, 'CMakeCache.txt'), 'secret');
  fs.writeFileSync(path.join(path.dirname(dir), 'outside.txt'), 'outside');
  server = await startServer({ dir });
  base = `http://127.0.0.1:${server.address().port}`;
});
after(() => {
  server.close();
  fs.rmSync(dir, { recursive: true, force: true });
});

// A raw request, so that the path reaches the server as written.
function get(rawPath, method = 'GET') {
  return new Promise((resolve, reject) => {
    const req = http.request(`${base}/`, { method, path: rawPath }, (res) => {
      let body = '';
      res.on('data', (d) => { body += d; });
      res.on('end', () => resolve({ status: res.statusCode, type: res.headers['content-type'], body }));
    });
    req.on('error', reject);
    req.end();
  });
}

test('serves the page and its files with their types', async () => {
  for (const [p, type] of [['/', /text\/html/], ['/index.html', /text\/html/], ['/tressidor.wasm', /application\/wasm/]]) {
    const r = await get(p);
    assert.equal(r.status, 200, p);
    assert.match(r.type, type, p);
  }
  assert.equal((await get('/page.js')).status, 404, 'a page file not built yet is not found');
});

test('refuses what is not the page, and every way out of the folder', async () => {
  const refused = [
    '/CMakeCache.txt', '/../outside.txt', '/%2e%2e/outside.txt', '/..%2foutside.txt', '/%2e%2e%2foutside.txt',
    '//etc/passwd', '/index.html/../CMakeCache.txt', '/.\\..\\outside.txt', '/%00index.html', '/%zz',
    '/CMakeFiles/', '/tressidor.wasm.map',
  ];
  for (const p of refused) {
    const r = await get(p);
    assert.equal(r.status, 404, p);
    assert.doesNotMatch(r.body, /secret|outside/, p);
  }
  assert.equal((await get('/index.html', 'POST')).status, 405);
  assert.equal(fileFor('/tressidor.data?v=2'), 'tressidor.data', 'a query is no part of the name');
});

test('listens on 127.0.0.1 only unless told otherwise', () => {
  assert.equal(server.address().address, '127.0.0.1');
});
