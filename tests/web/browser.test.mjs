// The browser build in Debian's chromium: the viewer's screens equal the
// native headless snapshots of the same keys pixel for pixel, the converter
// writes the same picture as `vorn --convert` and offers it for download,
// a page that waits for a key uses next to no CPU, the keys for fingers
// work on a phone's screen, a second visit needs no network, and a photo
// becomes the picture `vorn --convert` makes of it.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { cpSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { decode_png_rgb, encode_png_rgb } from './png.mjs';
import {
  canvas_rgb, key_script, launch_browser, launch_profile, native_luxo, native_vorn, open_program, run_native,
  serve_site, settle, site, source_root, tree_cpu_seconds, type_steps,
} from './harness.mjs';

const samples = join(source_root, 'data/samples');
const art_file = join(source_root, 'tests/data/converter/house.txt');

let server, browser, base, scratch;
before(async () => {
  server = await serve_site();
  base = `http://127.0.0.1:${server.address().port}`;
  browser = await launch_browser();
  scratch = mkdtempSync(join(tmpdir(), 'luxo-web-'));
});
after(async () => {
  await browser?.close();
  server?.close();
  if (scratch) rmSync(scratch, { recursive: true, force: true });
});

// The screen the native viewer shows after the same keys, from its final
// snapshot, with drive C: holding the samples as on the page.
function native_screen(name, steps, drive = samples) {
  const snaps = join(scratch, name);
  run_native(native_luxo, ['--display=headless', `--mount=C:${drive}`,
    `--keys=${key_script(steps)}`, `--snap-dir=${snaps}`], scratch);
  return decode_png_rgb(readFileSync(join(snaps, 'final.png')));
}

function assert_same_screen(shown, expected) {
  assert.deepEqual([shown.width, shown.height], [expected.width, expected.height]);
  let differing = 0;
  for (let i = 0; i < shown.rgb.length; i += 3) {
    if (shown.rgb.compare(expected.rgb, i, i + 3, i, i + 3) !== 0) ++differing;
  }
  assert.equal(differing, 0, `${differing} pixels differ`);
}

// (The file list is left out: it shows the free space of the drive, which
// the page's in-memory drive and the host's folder do not share.)
// Clicks the file's link under the screen and reads what the browser saved.
async function download_from_page(page, name) {
  const link = page.locator(`#listing a[data-name="${name}"]`);
  await link.waitFor();
  const [download] = await Promise.all([page.waitForEvent('download'), link.click()]);
  assert.equal(download.suggestedFilename(), name);
  return readFileSync(await download.path());
}

const banner = { key: 'Space' };
const viewer_cases = [
  { name: 'the banner', steps: [] },
  { name: 'a picture', steps: [banner, { text: 'RINGS' }, { key: 'Enter' }] },
  { name: 'the keys over a picture', steps: [banner, { text: 'GREYS' }, { key: 'Enter' }, { key: 'F1' }] },
  { name: 'a scrolled, mirrored picture',
    steps: [banner, { text: 'WAVES' }, { key: 'Enter' }, { key: 'PageDown' }, { key: 'Control+ArrowRight' },
      { text: 'M' }] },
  { name: 'a four-colour picture', steps: [banner, { text: 'RINGS' }, { key: 'Enter' }, { text: 'P' }] },
  { name: 'the decoy screen and back', steps: [banner, { text: 'RINGS' }, { key: 'Enter' }, { key: 'Insert' },
    { key: 'Control+Home' }] },
];

describe('the viewer in the page', () => {
  for (const { name, steps } of viewer_cases) {
    test(`${name} looks as in the native snapshot`, async () => {
      const page = await open_program(browser, base, 'luxo.html');
      await type_steps(page, steps);
      assert_same_screen(await canvas_rgb(page), native_screen(name.replace(/\W+/g, '-'), steps));
      assert.deepEqual(page.errors, []);
      await page.close();
    });
  }

  test('a key that is no command beeps as often as natively', async () => {
    const steps = [banner, { text: 'RINGS' }, { key: 'Enter' }, { text: 'x' }, { key: 'F2' }];
    const page = await open_program(browser, base, 'luxo.html');
    await type_steps(page, steps);
    const tones = await page.evaluate(() => window.luxoPage.state.tones);
    native_screen('beeps', steps);
    const header = readFileSync(join(scratch, 'beeps', 'final.txt'), 'utf8').split('\n')[0];
    assert.equal(`beeps=${tones}`, /beeps=\d+/.exec(header)[0]);
    assert.ok(tones > 0);
    await page.close();
  });

  test('?file=NAME opens that sample', async () => {
    const page = await open_program(browser, base, 'luxo.html?file=RINGS');
    await settle(page);
    assert_same_screen(await canvas_rgb(page),
      native_screen('file-parameter', [banner, { text: 'RINGS' }, { key: 'Enter' }]));
    await page.close();
  });

  test('a file dropped on the screen is on drive C:', async () => {
    const page = await open_program(browser, base, 'luxo.html');
    const bytes = Array.from(readFileSync(join(samples, 'GREYS.MAC')));
    await page.evaluate((content) => {
      const transfer = new DataTransfer();
      transfer.items.add(new File([new Uint8Array(content)], 'dropped.mac'));
      document.getElementById('screen').dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, bubbles: true }));
    }, bytes);
    await page.waitForFunction(() => window.luxoPage.files().some((f) => f.name === 'dropped.mac'));
    await type_steps(page, [banner, { text: 'DROPPED' }, { key: 'Enter' }]);
    assert_same_screen(await canvas_rgb(page),
      native_screen('dropped', [banner, { text: 'GREYS' }, { key: 'Enter' }]));
    await page.close();
  });

  test('a dump (Alt-D) is written to drive C: and downloads as the native one', async () => {
    const steps = [banner, { text: 'RINGS' }, { key: 'Enter' }, { key: 'Alt+KeyD' }, { text: 'kzwd' },
      { key: 'Enter' }, { text: 'out.bin' }, { key: 'Enter' }];
    const page = await open_program(browser, base, 'luxo.html');
    await type_steps(page, steps);
    const got = await download_from_page(page, 'OUT.BIN');

    const folder = join(scratch, 'dump');
    cpSync(samples, folder, { recursive: true });
    const env = { ...process.env };
    delete env.LUXO_DUMP_CODE;
    run_native(native_luxo, ['--display=headless', `--mount=C:${folder}`, `--keys=${key_script(steps)}`],
      scratch, env);
    const expected = readFileSync(join(folder, 'OUT.BIN'));
    assert.ok(expected.length > 0);
    assert.ok(got.equals(expected), `the page's dump (${got.length} bytes) differs from the native one`);
    await page.close();
  });

  test('a page waiting for a key uses next to no CPU', async () => {
    const page = await open_program(browser, base, 'luxo.html?file=RINGS');
    await settle(page);
    // The browser's processes are this test's children. The first seconds
    // after loading are left out: the browser still compiles the program's
    // code into faster code then.
    await new Promise((done) => setTimeout(done, 5000));
    const seconds = 4;
    const start = tree_cpu_seconds(process.pid);
    await new Promise((done) => setTimeout(done, seconds * 1000));
    const share = (tree_cpu_seconds(process.pid) - start) / seconds;
    console.log(`idle page: ${(100 * share).toFixed(1)} % of one core`);
    assert.ok(share < 0.05, `the idle page used ${(100 * share).toFixed(1)} % of a core`);
    await page.close();
  });
});

describe('the keys of the page', () => {
  // [key, code, modifiers] -> the key the page hands over: [character, scan
  // code] of a PC key, ['alt'|'ctrl', letter], a typed character, or null
  // for a key left to the browser.
  const cases = [
    ['F1', 'F1', '', [0, 59]], ['F10', 'F10', '', [0, 68]], ['F1', 'F1', 'shift', [0, 84]],
    ['F10', 'F10', 'ctrl', [0, 103]], ['F2', 'F2', 'alt', [0, 105]],
    ['ArrowLeft', 'ArrowLeft', '', [0, 75]], ['ArrowLeft', 'ArrowLeft', 'ctrl', [0, 115]],
    ['ArrowRight', 'ArrowRight', 'ctrl', [0, 116]], ['Home', 'Home', 'ctrl', [0, 119]],
    ['ArrowUp', 'ArrowUp', 'ctrl', [0, 72]], ['PageUp', 'PageUp', 'ctrl', [0, 132]],
    ['Insert', 'Insert', '', [0, 82]], ['Delete', 'Delete', '', [0, 83]],
    ['Enter', 'Enter', '', [13, 28]], ['Enter', 'Enter', 'ctrl', [10, 28]],
    ['Escape', 'Escape', '', [27, 1]], ['Backspace', 'Backspace', '', [8, 14]],
    ['Tab', 'Tab', '', [9, 15]], ['Tab', 'Tab', 'shift', [0, 15]],
    ['d', 'KeyD', 'alt', ['alt', 'd']], ['∂', 'KeyD', 'alt', ['alt', 'd']], ['3', 'Digit3', 'alt', ['alt', '3']],
    ['c', 'KeyC', 'ctrl', ['ctrl', 'c']], ['I', 'KeyI', 'ctrl shift', null], ['r', 'KeyR', 'meta', null],
    ['F11', 'F11', '', null], ['Shift', 'ShiftLeft', 'shift', null],
    ['a', 'KeyA', '', 'a'], ['A', 'KeyA', 'shift', 'A'], ['é', 'Quote', '', 'é'], [' ', 'Space', '', ' '],
  ];

  test('key events become the PC keys', async () => {
    const page = await open_program(browser, base, 'vorn.html');
    const got = await page.evaluate((all) => all.map(([key, code, mods]) => {
      const e = new KeyboardEvent('keydown', {
        key, code, shiftKey: mods.includes('shift'), ctrlKey: mods.includes('ctrl'),
        altKey: mods.includes('alt'), metaKey: mods.includes('meta'),
      });
      const value = window.luxoPage.mapKey(e);
      if (value === null) return null;
      if (value & (1 << 24)) return [(value >> 8) & 0xff, value & 0xff];
      if (value & (1 << 25)) return ['alt', String.fromCharCode(value & 0x7f)];
      if (value & (1 << 26)) return ['ctrl', String.fromCharCode(value & 0x7f)];
      return String.fromCodePoint(value);
    }), cases);
    assert.deepEqual(got.map((g, i) => [cases[i][0], cases[i][2], g]),
      cases.map(([key, , mods, want]) => [key, mods, want]));
    await page.close();
  });
});

describe('the converter in the page', () => {
  test('F9 on the menu ends the program, and the page says so', async () => {
    const page = await open_program(browser, base, 'vorn.html');
    await page.keyboard.press('F9');
    await page.waitForFunction(() => window.luxoPage.state.ended && window.luxoPage.state.status === 0);
    assert.match(await page.locator('#status').textContent(), /vorn has ended/);
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  test('converts an uploaded file as `vorn --convert` does, for download', async () => {
    const page = await open_program(browser, base, 'vorn.html');
    await page.setInputFiles('#chooser', art_file);
    await page.waitForFunction(() => window.luxoPage.files().some((f) => f.name === 'house.txt'));
    await page.locator('#screen').focus();
    await type_steps(page, [{ key: 'F2' }, { text: 'house.txt' }, { key: 'F3' }, { text: 'house' },
      { key: 'Enter' }, { key: 'Enter' }]);
    const got = await download_from_page(page, 'HOUSE.MAC');

    // The picture's header names the file it was made from, as the menu
    // shows it: in capitals.
    const folder = join(scratch, 'convert');
    cpSync(art_file, join(folder, 'HOUSE.TXT'), { recursive: true });
    run_native(native_vorn, ['--convert', 'HOUSE.TXT', 'HOUSE.MAC'], folder);
    const expected = readFileSync(join(folder, 'HOUSE.MAC'));
    assert.ok(got.length > 0);
    assert.ok(got.equals(expected), `the page's picture (${got.length} bytes) differs from the batch one`);
    assert.deepEqual(page.errors, []);
    await page.close();
  });
});

// A phone held upright: 390 CSS pixels wide, a touch screen.
const k_phone = { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true };

describe('the page on a phone', () => {
  test('the keys for fingers send the PC keys, and nothing scrolls sideways', async () => {
    const page = await open_program(browser, base, 'luxo.html', k_phone);
    const key = (name) => page.getByRole('button', { name, exact: true });
    assert.ok(await key('F1').isVisible(), 'a touch screen shows the keys');
    const layout = await page.evaluate(() => {
      const box = document.getElementById('screen').getBoundingClientRect();
      return { scroll: document.documentElement.scrollWidth, inner: innerWidth, width: box.width,
        height: box.height, right: box.right };
    });
    assert.ok(layout.scroll <= layout.inner, `the page is ${layout.scroll} px wide in ${layout.inner}`);
    assert.ok(layout.right <= layout.inner && layout.width > 0.9 * layout.inner, `the screen is ${layout.width} px wide`);
    assert.ok(Math.abs(layout.width / layout.height - 4 / 3) < 0.01, 'the screen keeps 4:3');

    // Letters from the phone's keyboard through the typing field, the rest
    // as taps: Ctrl held by a tap lasts for the next key only.
    const typing = page.getByRole('textbox', { name: 'type letters' });
    for (const ch of ' WAVES') {
      await typing.pressSequentially(ch);
      await settle(page);
    }
    for (const name of ['Enter', 'PgDn', 'Ctrl', 'Right', 'Right', 'F1']) {
      await key(name).tap();
      await settle(page);
    }
    assert.equal(await key('Ctrl').getAttribute('aria-pressed'), 'false');
    assert_same_screen(await canvas_rgb(page), native_screen('phone-keys',
      [banner, { text: 'WAVES' }, { key: 'Enter' }, { key: 'PageDown' }, { key: 'Control+ArrowRight' },
        { key: 'ArrowRight' }, { key: 'F1' }]));
    assert.equal(await page.evaluate(() => document.documentElement.scrollWidth <= innerWidth), true);
    // On its side the keys go beside the screen, still within the width.
    await page.setViewportSize({ width: 844, height: 390 });
    const side = await page.evaluate(() => ({
      scroll: document.documentElement.scrollWidth, inner: innerWidth,
      screen: document.getElementById('screen').getBoundingClientRect(),
      keys: document.getElementById('keys').getBoundingClientRect(),
    }));
    assert.ok(side.scroll <= side.inner, `on its side the page is ${side.scroll} px wide in ${side.inner}`);
    assert.ok(side.screen.bottom <= 390 && side.keys.left >= side.screen.right && side.keys.right <= side.inner);
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  test('tapping F1 on a picture shows the help panel', async () => {
    const page = await open_program(browser, base, 'luxo.html?file=GREYS', k_phone);
    await page.getByRole('button', { name: 'F1', exact: true }).tap();
    await settle(page);
    assert_same_screen(await canvas_rgb(page),
      native_screen('phone-help', [banner, { text: 'GREYS' }, { key: 'Enter' }, { key: 'F1' }]));
    await page.close();
  });

  test('a mouse-driven page shows the keys only on request', async () => {
    const page = await open_program(browser, base, 'vorn.html');
    const f8 = page.getByRole('button', { name: 'F8', exact: true });
    assert.equal(await f8.isVisible(), false);
    await page.getByRole('button', { name: 'keys' }).click();
    assert.equal(await f8.isVisible(), true);
    await page.getByRole('button', { name: 'Alt', exact: true }).click();
    assert.equal(await page.getByRole('button', { name: 'Alt', exact: true }).getAttribute('aria-pressed'), 'true');
    await page.close();
  });
});

describe('the page without the network', () => {
  // A site of its own, so that its server can be stopped.
  let own, own_base;
  before(async () => {
    own = await serve_site();
    own_base = `http://127.0.0.1:${own.address().port}`;
  });
  after(() => own?.close());

  const cache_names = (page) => page.evaluate(async () => (await caches.keys()).sort());

  test('a second visit draws a picture with the server gone, and a new build replaces the cache', async () => {
    const context = await launch_profile(join(scratch, 'profile'));
    const page = await context.newPage();
    await page.goto(own_base + '/luxo.html?file=RINGS');
    await page.waitForFunction(() => navigator.serviceWorker.controller !== null, null, { timeout: 20000 });
    const [first] = await cache_names(page);
    assert.match(first, /^luxo-[0-9a-f]{16}$/);
    // The browser would install the page (a manifest with an icon, a
    // worker that answers offline).
    const devtools = await context.newCDPSession(page);
    const { installabilityErrors } = await devtools.send('Page.getInstallabilityErrors');
    assert.deepEqual(installabilityErrors, []);

    // A new build: another worker, whose cache takes the old one's place.
    const worker = readFileSync(join(site, 'sw.js'), 'utf8');
    own.replaced.set('/sw.js', worker.replace(first, 'luxo-0123456789abcdef'));
    await page.evaluate(async () => (await navigator.serviceWorker.getRegistration()).update());
    await page.waitForFunction(async () => {
      const names = await caches.keys();
      return names.length === 1 && names[0] === 'luxo-0123456789abcdef';
    }, null, { timeout: 20000 });

    own.closeAllConnections();
    await new Promise((done) => own.close(done));
    await context.setOffline(true);
    const requests = own.requests;
    await page.reload();
    await page.waitForFunction(() => window.luxoPage && window.luxoPage.state.started);
    await settle(page);
    assert_same_screen(await canvas_rgb(page),
      native_screen('offline', [banner, { text: 'RINGS' }, { key: 'Enter' }]));
    assert.equal(own.requests, requests);
    await context.close();
  });
});

// The pixels of a picture file (1 for white), unpacked from its rows.
function picture_pixels(file) {
  const pixels = new Uint8Array(576 * 720);
  let at = 640;
  for (let y = 0; y < 720; ++y) {
    const row = [];
    while (row.length < 72) {
      const n = file[at++];
      if (n < 128) { for (let i = 0; i <= n; ++i) row.push(file[at++]); }
      else if (n > 128) { const b = file[at++]; for (let i = 0; i < 257 - n; ++i) row.push(b); }
    }
    for (let x = 0; x < 576; ++x) pixels[y * 576 + x] = (row[x >> 3] >> (7 - (x & 7))) & 1 ? 0 : 1;
  }
  return pixels;
}

// A photo of width x height: colour gradients with a few sharp shapes.
function test_photo(width, height) {
  const rgb = Buffer.alloc(width * height * 3);
  for (let y = 0; y < height; ++y) {
    for (let x = 0; x < width; ++x) {
      const u = x / width, v = y / height;
      const ring = Math.hypot(u - 0.5, v - 0.4) < 0.2 && Math.hypot(u - 0.5, v - 0.4) > 0.15;
      const at = 3 * (y * width + x);
      rgb[at] = ring ? 20 : Math.round(255 * u);
      rgb[at + 1] = ring ? 20 : Math.round(255 * v);
      rgb[at + 2] = ring ? 230 : Math.round(255 * (1 - u) * v);
    }
  }
  return encode_png_rgb(width, height, rgb);
}

describe('photos in the page', () => {
  // Adds the photo through the chooser, downloads the picture the page
  // made and makes the native one of the same file.
  async function page_and_native(page, file_name, picture_name, photo) {
    const folder = join(scratch, picture_name);
    mkdirSync(folder, { recursive: true });
    writeFileSync(join(folder, file_name), photo);
    await page.setInputFiles('#chooser', join(folder, file_name));
    await page.waitForFunction((name) => window.luxoPage.files().some((f) => f.name === name), picture_name);
    const got = await download_from_page(page, picture_name);
    run_native(native_vorn, ['--convert', file_name, 'NATIVE.MAC'], folder);
    return { got, expected: readFileSync(join(folder, 'NATIVE.MAC')), folder };
  }

  test('a page-sized photo becomes the picture `vorn --convert` makes, and opens in the viewer', async () => {
    const page = await open_program(browser, base, 'luxo.html');
    const { got, expected, folder } = await page_and_native(page, 'Photo 1.png', 'PHOTO_1.MAC', test_photo(576, 720));
    assert.ok(got.equals(expected), `the page's picture (${got.length} bytes) differs from the native one`);
    rmSync(join(folder, 'Photo 1.png'));
    rmSync(join(folder, 'NATIVE.MAC'));
    writeFileSync(join(folder, 'PHOTO_1.MAC'), expected);
    await type_steps(page, [banner, { text: 'PHOTO_1' }, { key: 'Enter' }]);
    assert_same_screen(await canvas_rgb(page),
      native_screen('photo', [banner, { text: 'PHOTO_1' }, { key: 'Enter' }], folder));
    assert.match(await page.locator('#status').textContent(), /PHOTO_1\.MAC is on drive C:/);
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  test('a larger photo is resampled to the page as natively, within the dither\'s grain', async () => {
    const page = await open_program(browser, base, 'vorn.html');
    const { got, expected } = await page_and_native(page, 'wide.png', 'WIDE.MAC', test_photo(1300, 900));
    // The resamplers differ in their details and error diffusion spreads
    // any difference: the share of white in 16 x 16 blocks is compared.
    const a = picture_pixels(got), b = picture_pixels(expected);
    let worst = 0;
    for (let by = 0; by < 720; by += 16) {
      for (let bx = 0; bx < 576; bx += 16) {
        let sa = 0, sb = 0;
        for (let y = by; y < by + 16; ++y) {
          for (let x = bx; x < bx + 16; ++x) { sa += a[y * 576 + x]; sb += b[y * 576 + x]; }
        }
        worst = Math.max(worst, Math.abs(sa - sb) / 256);
      }
    }
    console.log(`resampled photo: blocks differ by ${(100 * worst).toFixed(1)} % at most`);
    assert.ok(worst < 0.06, `a block differs by ${(100 * worst).toFixed(0)} % of its pixels`);
    // contain: white above and below a photo wider than the page.
    assert.ok(a.subarray(0, 576 * 100).every((p) => p === 1));
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  test('a JPEG is turned upright by its EXIF orientation as natively', async () => {
    const page = await open_program(browser, base, 'luxo.html');
    // The photo lying on its side, 720 x 576, encoded by the browser, with
    // an EXIF block saying it is to be turned a quarter clockwise.
    const jpeg = Buffer.from(await page.evaluate(async () => {
      const canvas = new OffscreenCanvas(720, 576);
      const context = canvas.getContext('2d');
      const gradient = context.createLinearGradient(0, 0, 720, 0);
      gradient.addColorStop(0, '#a0b0c0');
      gradient.addColorStop(1, '#f0e0c0');
      context.fillStyle = gradient;
      context.fillRect(0, 0, 720, 576);
      context.fillStyle = '#000';
      context.fillRect(40, 40, 200, 120);  // a block near the top left corner
      const blob = await canvas.convertToBlob({ type: 'image/jpeg', quality: 0.92 });
      return Array.from(new Uint8Array(await blob.arrayBuffer()));
    }));
    const tiff = Buffer.from([0x4d, 0x4d, 0, 42, 0, 0, 0, 8, 0, 1, 0x01, 0x12, 0, 3, 0, 0, 0, 1, 0, 6, 0, 0,
      0, 0, 0, 0]);
    const exif = Buffer.concat([Buffer.from('Exif\0\0', 'latin1'), tiff]);
    const app1 = Buffer.concat([Buffer.from([0xff, 0xe1, 0, exif.length + 2]), exif]);
    const photo = Buffer.concat([jpeg.subarray(0, 2), app1, jpeg.subarray(2)]);
    const { got, expected } = await page_and_native(page, 'side.jpg', 'SIDE.MAC', photo);
    const a = picture_pixels(got), b = picture_pixels(expected);
    // Upright, the black block is near the top right corner.
    const black = (pixels, x0, y0) => {
      let n = 0;
      for (let y = y0; y < y0 + 100; ++y) for (let x = x0; x < x0 + 80; ++x) n += 1 - pixels[y * 576 + x];
      return n / 8000;
    };
    assert.ok(black(a, 576 - 150, 60) > 0.95 && black(a, 50, 60) < 0.8, 'the page\'s picture is not upright');
    let differing = 0;
    for (let i = 0; i < a.length; ++i) differing += a[i] !== b[i];
    // Both decode with libjpeg-turbo and need no resampling: here the
    // pictures are the same, but another decoder's rounding may differ.
    console.log(`turned JPEG: ${differing} pixels differ from the native picture`);
    assert.ok(differing < 0.005 * a.length, `${differing} pixels differ from the native picture`);
    await page.close();
  });

  test('names become 8.3 capitals, photos are told by their content, and a broken one is refused', async () => {
    const page = await open_program(browser, base, 'vorn.html');
    const names = await page.evaluate(() => ['holiday photo.jpeg', 'a.b.png', '.png', 'café.webp', 'x.gif']
      .map((name) => window.luxoPage.pictureName(name)));
    assert.deepEqual(names, ['HOLIDAY_.MAC', 'A_B.MAC', 'PHOTO.MAC', 'CAF_.MAC', 'X.MAC']);
    const kinds = [
      [[0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0], true], [[0xff, 0xd8, 0xff, 0xe0], true],
      [Array.from(Buffer.from('GIF89a..')), true], [Array.from(Buffer.from('RIFF\0\0\0\0WEBPVP8 ')), true],
      [Array.from(Buffer.from('RIFF\0\0\0\0WAVEfmt ')), false], [Array.from(Buffer.from('PNG art')), false],
      [[0xff, 0xd8], false],
    ];
    assert.deepEqual(await page.evaluate((all) => all.map(([bytes]) => window.luxoPage.isPhoto(bytes)), kinds),
      kinds.map(([, photo]) => photo));

    const folder = join(scratch, 'broken');
    mkdirSync(folder, { recursive: true });
    writeFileSync(join(folder, 'broken.png'), test_photo(40, 40).subarray(0, 60));
    writeFileSync(join(folder, 'notes.png'), 'printer art, whatever its name');
    await page.setInputFiles('#chooser', [join(folder, 'broken.png'), join(folder, 'notes.png')]);
    await page.waitForFunction(() => window.luxoPage.files().some((f) => f.name === 'notes.png'));
    assert.match(await page.locator('#status').textContent(), /broken\.png: cannot make a picture of it/);
    assert.equal(await page.evaluate(() => window.luxoPage.files().some((f) => /^BROKEN/.test(f.name))), false);
    await page.close();
  });
});
