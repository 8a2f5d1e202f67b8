// The browser build in Debian's chromium: the viewer's screens equal the
// native headless snapshots of the same keys pixel for pixel, the converter
// writes the same picture as `vorn --convert` and offers it for download,
// and a page that waits for a key uses next to no CPU.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { cpSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { decode_png_rgb } from './png.mjs';
import {
  canvas_rgb, key_script, launch_browser, native_luxo, native_vorn, open_program, run_native,
  serve_site, settle, source_root, tree_cpu_seconds, type_steps,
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
function native_screen(name, steps) {
  const snaps = join(scratch, name);
  run_native(native_luxo, ['--display=headless', `--mount=C:${samples}`,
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
