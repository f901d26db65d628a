// Serves build/web on this machine: `node tests/web/serve.mjs [--host H] [--port P] [--dir D]`.
// Only files inside the folder are served; "/" is the game's page. Used by `tools/web.sh --serve`
// and by the browser test, which starts it on a free port of the loopback address.
import http from 'node:http';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
  '.png': 'image/png',
};

export function startServer(folder, { host = '127.0.0.1', port = 0 } = {}) {
  const root = path.resolve(folder);
  const server = http.createServer((request, response) => {
    let name;
    try {
      name = decodeURIComponent(new URL(request.url, 'http://x').pathname);
    } catch {
      response.writeHead(400).end();
      return;
    }
    if (name === '/') name = '/hexhive.html';
    const file = path.resolve(root, '.' + name);
    if (file !== root && !file.startsWith(root + path.sep)) {
      response.writeHead(404).end();
      return;
    }
    fs.readFile(file, (err, bytes) => {
      if (err) {
        response.writeHead(404, { 'Content-Type': 'text/plain' }).end('not found\n');
        return;
      }
      response.writeHead(200, {
        'Content-Type': types[path.extname(file)] || 'application/octet-stream',
        'Cache-Control': 'no-cache',
      });
      response.end(request.method === 'HEAD' ? undefined : bytes);
    });
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, host, () => resolve(server));
  });
}

if (process.argv[1] && fileURLToPath(import.meta.url) === path.resolve(process.argv[1])) {
  const args = process.argv.slice(2);
  const option = (name, fallback) => {
    const i = args.indexOf(name);
    return i >= 0 && i + 1 < args.length ? args[i + 1] : fallback;
  };
  const here = path.dirname(fileURLToPath(import.meta.url));
  const folder = option('--dir', path.join(here, '..', '..', 'build', 'web'));
  const host = option('--host', '127.0.0.1');
  const port = Number(option('--port', '8080'));
  if (!Number.isInteger(port) || port < 0 || port > 65535) {
    console.error(`serve: bad --port ${option('--port', '')}`);
    process.exit(2);
  }
  if (!fs.existsSync(path.join(folder, 'hexhive.html'))) {
    console.error(`serve: ${folder} has no hexhive.html; build it with bash tools/web.sh`);
    process.exit(1);
  }
  startServer(folder, { host, port }).then((server) => {
    const { port: bound } = server.address();
    console.log(`Hexhive is served at http://${host === '0.0.0.0' ? 'localhost' : host}:${bound}/ (Ctrl+C stops)`);
  }, (err) => {
    console.error(`serve: cannot listen on ${host}:${port}: ${err.message}`);
    process.exit(1);
  });
}
