// What the browser tests share: a static server for the built site, Debian's
// chromium through playwright-core, the page's state, and the native
// programs for the expected results.
import { execFileSync } from 'node:child_process';
import { createServer } from 'node:http';
import { existsSync, readFileSync, readdirSync, statSync } from 'node:fs';
import { extname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

// scripts/test-web.sh runs a copy of the tests beside their node modules,
// outside the source tree, and says where the source tree is.
export const source_root =
  process.env.LUXO_SOURCE_ROOT ?? resolve(fileURLToPath(new URL('.', import.meta.url)), '../..');
export const site = process.env.LUXO_SITE ?? join(source_root, 'build-web/site');
export const native_luxo = process.env.LUXO_NATIVE_LUXO ?? join(source_root, 'build/viewer/luxo');
export const native_vorn = process.env.LUXO_NATIVE_VORN ?? join(source_root, 'build/converter/vorn');

const k_types = {
  '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.wasm': 'application/wasm',
  '.svg': 'image/svg+xml', '.webmanifest': 'application/manifest+json',
};

// A static server of the site. server.replaced maps a path ('/sw.js') to
// the text served in place of the file; server.requests counts requests.
export function serve_site() {
  const server = createServer((request, response) => {
    ++server.requests;
    const path = decodeURIComponent(new URL(request.url, 'http://x').pathname);
    const file = join(site, path === '/' ? 'index.html' : path);
    const replacement = server.replaced.get(path);
    if (!file.startsWith(site) || (replacement === undefined && (!existsSync(file) || !statSync(file).isFile()))) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, { 'content-type': k_types[extname(file)] ?? 'application/octet-stream' });
    response.end(replacement ?? readFileSync(file));
  });
  server.replaced = new Map();
  server.requests = 0;
  return new Promise((done) => server.listen(0, '127.0.0.1', () => done(server)));
}

export function chromium_path() {
  for (const dir of (process.env.PATH ?? '').split(':')) {
    for (const name of ['chromium', 'chromium-browser']) {
      const candidate = join(dir, name);
      if (existsSync(candidate)) return candidate;
    }
  }
  throw new Error('chromium is not on PATH');
}

export function launch_browser() {
  // Chromium's sandbox refuses to start as root.
  const args = process.getuid && process.getuid() === 0 ? ['--no-sandbox'] : [];
  return chromium.launch({ executablePath: chromium_path(), args });
}

// A browser with a profile in a folder, as a person's browser is: unlike
// the contexts of launch_browser, not private, so that it would install a
// page.
export function launch_profile(folder) {
  const args = process.getuid && process.getuid() === 0 ? ['--no-sandbox'] : [];
  return chromium.launchPersistentContext(folder, { executablePath: chromium_path(), args });
}

// Opens a page of the site, in a context of its own with the given
// options (a phone's screen), and waits until its program waits for a key.
export async function open_program(browser, base, page_name, options = {}) {
  const page = await browser.newPage({ acceptDownloads: true, ...options });
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  await page.goto(base + '/' + page_name);
  await page.waitForFunction(() => window.luxoPage && window.luxoPage.state.started);
  await settle(page);
  page.errors = errors;
  return page;
}

// Waits until the program sleeps waiting for a key with every key taken and
// the screen unchanged across two looks.
export async function settle(page) {
  const look = () => page.evaluate(() => ({ ...window.luxoPage.state, pending: window.luxoPage.pending() }));
  const deadline = Date.now() + 20000;
  let before = await look();
  while (Date.now() < deadline) {
    await new Promise((done) => setTimeout(done, 120));
    const now = await look();
    if (now.ended) return;
    if (before.waiting && now.waiting && now.pending === 0 && before.pending === 0 &&
        now.frames === before.frames) return;
    before = now;
  }
  throw new Error('the program did not come to wait for a key');
}

// Types steps: {key: 'F1'} presses a key, {text: 'RINGS'} types characters,
// each followed by waiting for the program to take it.
export async function type_steps(page, steps) {
  for (const step of steps) {
    if (step.key) {
      await page.keyboard.press(step.key);
      await settle(page);
    } else {
      for (const ch of step.text) {
        await page.keyboard.type(ch);
        await settle(page);
      }
    }
  }
}

// The key-script form of the same steps.
const k_script_names = {
  Escape: 'Esc', ArrowUp: 'Up', ArrowDown: 'Down', ArrowLeft: 'Left', ArrowRight: 'Right',
  PageUp: 'PgUp', PageDown: 'PgDn', Insert: 'Ins', Delete: 'Del', 'Control+ArrowLeft': 'Ctrl-Left',
  'Control+ArrowRight': 'Ctrl-Right', 'Control+Home': 'Ctrl-Home', 'Alt+KeyD': 'Alt-D',
};
export function key_script(steps) {
  return steps.map((s) => (s.key ? k_script_names[s.key] ?? s.key : `"${s.text}"`)).join(' ');
}

export async function canvas_rgb(page) {
  const { width, height, data } = await page.evaluate(() => {
    const canvas = document.getElementById('picture');
    const image = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height);
    return { width: image.width, height: image.height, data: Array.from(image.data) };
  });
  const rgb = Buffer.alloc(width * height * 3);
  for (let i = 0; i < width * height; ++i) {
    rgb[3 * i] = data[4 * i];
    rgb[3 * i + 1] = data[4 * i + 1];
    rgb[3 * i + 2] = data[4 * i + 2];
  }
  return { width, height, rgb };
}

export function run_native(program, args, cwd, env = process.env) {
  return execFileSync(program, args, { cwd, env, stdio: ['ignore', 'pipe', 'pipe'] });
}

// CPU seconds used so far by the descendants of a process.
export function tree_cpu_seconds(root_pid) {
  const parents = new Map(), ticks = new Map();
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, 'latin1');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      parents.set(Number(entry), Number(fields[1]));
      ticks.set(Number(entry), Number(fields[11]) + Number(fields[12]));
    } catch { /* the process has ended */ }
  }
  let total = 0;
  for (const [pid, t] of ticks) {
    for (let p = parents.get(pid) ?? 0; p > 1; p = parents.get(p) ?? 0) {
      if (p === root_pid) { total += t; break; }
    }
  }
  return total / 100;  // clock ticks of 1/100 s
}
