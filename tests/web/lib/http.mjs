// Plain HTTP/1.1 requests to a server on 127.0.0.1, with the body as raw bytes.
import http from 'node:http';

// Sends one request; resolves to { status, headers, body } (body a Buffer). Times out after 20 s.
export function request(port, target, { method = 'GET', body, login, headers = {} } = {}) {
  const allHeaders = { Host: `127.0.0.1:${port}`, Connection: 'close', ...headers };
  if (login) allHeaders.Authorization = `Basic ${Buffer.from(`${login.user}:${login.password}`).toString('base64')}`;
  if (body !== undefined) {
    allHeaders['Content-Type'] ??= 'application/x-www-form-urlencoded';
    allHeaders['Content-Length'] = Buffer.byteLength(body);
  }
  return new Promise((resolve, reject) => {
    const req = http.request({ host: '127.0.0.1', port, path: target, method, headers: allHeaders, timeout: 20000 },
      (res) => {
        const chunks = [];
        res.on('data', (chunk) => chunks.push(chunk));
        res.on('end', () => resolve({ status: res.statusCode, headers: res.headers, body: Buffer.concat(chunks) }));
        res.on('error', reject);
      });
    req.on('timeout', () => req.destroy(new Error(`no answer to ${method} ${target} within 20 s`)));
    req.on('error', reject);
    if (body !== undefined) req.write(body);
    req.end();
  });
}

// Waits (at most 15 s) until something answers HTTP on the port; throws when `alive()` turns
// false first or the time is up.
export async function waitUntilServing(port, alive = () => true) {
  for (let attempt = 0; attempt < 150; attempt++) {
    if (!alive()) throw new Error(`the server on port ${port} ended before it answered`);
    try {
      await request(port, '/');
      return;
    } catch {
      await new Promise((resolve) => setTimeout(resolve, 100));
    }
  }
  throw new Error(`nothing answered on port ${port} within 15 s`);
}
