// The page side of the browser build of luxo and vorn: starts the program
// (luxo.js or vorn.js, compiled by Emscripten) with drive C: as an
// in-memory folder holding the samples, turns key events into PC keys,
// draws what the program's backend hands over on the canvas, plays its
// tones and offers the files of drive C: for download. On a touch screen
// (or after the "keys" button) it shows the keys the programs use as
// buttons; photos added to it become pictures (photo.js); its service
// worker (sw.js) keeps the site for visits without the network.
//
// The backend (engine/backends/web) calls the functions of `page` below.
// Keys reach it as numbers: a PC key (character and scan code), Alt or Ctrl
// with a letter or digit, or a typed Unicode character.
'use strict';
(function () {
  const program = document.currentScript.dataset.program;
  const params = new URLSearchParams(location.search);
  const screen = document.getElementById('screen');
  const picture = document.getElementById('picture');
  const pictureContext = picture.getContext('2d');
  const cursorLayer = document.getElementById('cursor');
  const cursorContext = cursorLayer.getContext('2d');
  const statusLine = document.getElementById('status');
  const listing = document.getElementById('listing');
  const chooser = document.getElementById('chooser');
  const keysPanel = document.getElementById('keys');
  const keysToggle = document.getElementById('keys-toggle');

  const k_drive_c = '/c';
  const k_samples = '/z/SAMPLES';
  const k_pc_key = 1 << 24;
  const k_alt_key = 1 << 25;
  const k_ctrl_key = 1 << 26;

  // What tests and the curious can look at: whether the program sleeps
  // waiting for a key, how many frames it drew and tones it played, whether
  // it has ended, how long the last photo took to become a picture.
  const state = { started: false, waiting: false, frames: 0, tones: 0, ended: false, status: null, photoMs: null };
  const keys = [];  // {code, paced}
  let wakeProgram = null;
  let audio = null;
  let runtimeReady = false;
  const pendingFiles = [];
  const startingFiles = new Set();

  function pc(ch, scan) { return k_pc_key | (ch << 8) | scan; }

  // The cursor block: the key alone and with Ctrl (Up, Down, Ins and Del
  // have no Ctrl form).
  const k_cursor_keys = {
    Home: [71, 119], ArrowUp: [72, 72], PageUp: [73, 132], ArrowLeft: [75, 115],
    ArrowRight: [77, 116], End: [79, 117], ArrowDown: [80, 80], PageDown: [81, 118],
    Insert: [82, 82], Delete: [83, 83],
  };

  // The PC key for a key event, or null when the key is the browser's.
  function map_key(e) {
    const ctrl = e.ctrlKey, alt = e.altKey, shift = e.shiftKey;
    if (e.metaKey) return null;
    const f = /^F([1-9]|10)$/.exec(e.key);
    if (f) {
      const base = alt ? 104 : ctrl ? 94 : shift ? 84 : 59;
      return pc(0, base + Number(f[1]) - 1);
    }
    if (e.key in k_cursor_keys) return pc(0, k_cursor_keys[e.key][ctrl ? 1 : 0]);
    switch (e.key) {
      case 'Enter': return ctrl ? pc(10, 28) : pc(13, 28);
      case 'Escape': return pc(27, 1);
      case 'Backspace': return ctrl ? pc(127, 14) : pc(8, 14);
      case 'Tab': return shift ? pc(0, 15) : pc(9, 15);
      case ' ': if (ctrl || alt) return pc(32, 57); break;
    }
    if (alt && !ctrl) {
      let m = /^Key([A-Z])$/.exec(e.code) || /^Digit([0-9])$/.exec(e.code);
      if (m) return k_alt_key | m[1].toLowerCase().charCodeAt(0);
      if (e.code === 'Minus') return k_alt_key | 45;
      if (e.code === 'Equal') return k_alt_key | 61;
      return null;
    }
    if (ctrl && !alt) {
      // Ctrl with Shift is left to the browser (its developer tools and such).
      const m = /^Key([A-Z])$/.exec(e.code);
      if (m && !shift) return k_ctrl_key | m[1].toLowerCase().charCodeAt(0);
      return null;
    }
    const chars = Array.from(e.key);
    if (chars.length === 1) return chars[0].codePointAt(0);
    return null;
  }

  function push_key(code, paced) {
    keys.push({ code, paced: !!paced });
    if (wakeProgram) wakeProgram();
  }

  function press(code) {
    if (!audio && window.AudioContext) audio = new AudioContext();
    push_key(code, false);
  }

  document.addEventListener('keydown', (e) => {
    if (e.target instanceof HTMLInputElement || state.ended) return;
    const code = map_key(e);
    if (code === null) return;
    e.preventDefault();
    press(code);
  });
  screen.addEventListener('click', () => screen.focus());

  // ---- The keys for fingers ----

  // [the key's name (for screen readers, and shown unless a label is
  // given), the key event's key, the label shown]; the buttons send what
  // the physical key would, Alt and Ctrl held down by a tap until the next
  // key.
  const k_key_rows = [
    [['Esc', 'Escape'], ['F1'], ['F2'], ['F3'], ['F4'], ['F5'], ['F6'], ['F7'], ['F8'], ['F9'], ['F10']],
    [['Tab'], ['Ins', 'Insert'], ['Del', 'Delete'], ['Home'], ['End'], ['PgUp', 'PageUp'], ['PgDn', 'PageDown'],
      ['Backspace', 'Backspace', '⌫'], ['Enter', 'Enter', '⏎']],
    [['Ctrl', 'Control'], ['Alt', 'Alt'], ['Left', 'ArrowLeft', '←'], ['Up', 'ArrowUp', '↑'],
      ['Down', 'ArrowDown', '↓'], ['Right', 'ArrowRight', '→']],
  ];
  const held = { Control: false, Alt: false };
  const modifierButtons = {};

  function release_modifiers() {
    for (const name of Object.keys(held)) {
      held[name] = false;
      modifierButtons[name].setAttribute('aria-pressed', 'false');
    }
  }

  // A key as if typed with the modifiers held on the panel (and those of a
  // key event); key is the key event's key, code its code.
  function tap(key, code, e = {}) {
    if (state.ended) return;
    const value = map_key({ key, code, ctrlKey: held.Control || !!e.ctrlKey, altKey: held.Alt || !!e.altKey,
      shiftKey: !!e.shiftKey, metaKey: !!e.metaKey });
    release_modifiers();
    if (value !== null) press(value);
  }

  // The code of the key that types a character, for Alt and Ctrl.
  function code_of(ch) {
    if (/^[a-z]$/i.test(ch)) return 'Key' + ch.toUpperCase();
    if (/^[0-9]$/.test(ch)) return 'Digit' + ch;
    return { '-': 'Minus', '=': 'Equal', ' ': 'Space' }[ch] ?? '';
  }

  function build_keys() {
    for (const row of k_key_rows) {
      const line = document.createElement('div');
      line.className = 'row';
      for (const [name, key = name, label = name] of row) {
        const button = document.createElement('button');
        button.type = 'button';
        button.textContent = label;
        if (label !== name) button.setAttribute('aria-label', name);
        button.dataset.key = key;
        if (key in held) {
          button.className = 'modifier';
          button.setAttribute('aria-pressed', 'false');
          modifierButtons[key] = button;
          button.addEventListener('click', () => {
            held[key] = !held[key];
            button.setAttribute('aria-pressed', String(held[key]));
          });
        } else {
          button.addEventListener('click', () => tap(key, key));
        }
        // A tap leaves the focus where it was, so that the phone's keyboard
        // stays as it is.
        button.addEventListener('pointerdown', (e) => e.preventDefault());
        line.append(button);
      }
      keysPanel.append(line);
    }
    // Letters and the rest come from the phone's own keyboard, through a
    // field that hands on what is typed into it and stays empty.
    const typing = document.createElement('input');
    typing.id = 'typing';
    typing.type = 'text';
    typing.placeholder = 'type here';
    typing.setAttribute('aria-label', 'type letters');
    for (const attribute of ['autocomplete', 'autocorrect', 'autocapitalize', 'spellcheck'])
      typing.setAttribute(attribute, 'off');
    typing.enterKeyHint = 'enter';
    typing.addEventListener('input', () => {
      for (const ch of Array.from(typing.value)) tap(ch, code_of(ch));
      typing.value = '';
    });
    typing.addEventListener('keydown', (e) => {
      // Keys that type nothing (Enter, Backspace, the arrows of a
      // hardware keyboard) come only as key events.
      if (e.isComposing || Array.from(e.key).length === 1 || e.key === 'Unidentified') return;
      if (map_key(e) === null) return;
      e.preventDefault();
      tap(e.key, e.code, e);
    });
    const line = document.createElement('div');
    line.className = 'row';
    line.append(typing);
    keysPanel.append(line);
  }

  function show_keys(on) {
    keysPanel.hidden = !on;
    keysToggle.setAttribute('aria-pressed', String(on));
    try { localStorage.setItem('luxo-keys', on ? 'shown' : 'hidden'); } catch { /* private mode */ }
  }
  build_keys();
  keysToggle.addEventListener('click', () => show_keys(keysPanel.hidden));
  let keysChoice = null;
  try { keysChoice = localStorage.getItem('luxo-keys'); } catch { /* private mode */ }
  show_keys(keysChoice ? keysChoice === 'shown' : matchMedia('(pointer: coarse)').matches);

  // The text cursor blinks as the adapter's, 8 frames on and 8 off; by a
  // timer rather than a CSS animation, which would have the browser draw
  // every frame.
  const k_blink_ms = 267;
  let blinkTimer = null;
  function blink(on) {
    cursorLayer.style.visibility = 'visible';
    if (on && !blinkTimer) {
      blinkTimer = setInterval(() => {
        cursorLayer.style.visibility = cursorLayer.style.visibility === 'hidden' ? 'visible' : 'hidden';
      }, k_blink_ms);
    } else if (!on && blinkTimer) {
      clearInterval(blinkTimer);
      blinkTimer = null;
    }
  }

  const page = {
    draw(rgba, width, height) {
      if (picture.width !== width || picture.height !== height) {
        picture.width = cursorLayer.width = width;
        picture.height = cursorLayer.height = height;
      }
      pictureContext.putImageData(new ImageData(new Uint8ClampedArray(rgba.buffer), width, height), 0, 0);
      ++state.frames;
      schedule_listing();
    },
    cursor(shown, x, y, lines, rgb) {
      cursorContext.clearRect(0, 0, cursorLayer.width, cursorLayer.height);
      blink(shown);
      if (!shown) return;
      cursorContext.fillStyle = '#' + rgb.toString(16).padStart(6, '0');
      for (let line = 0; line < 8; ++line) {
        if (lines & (1 << line)) cursorContext.fillRect(x, y + line, 8, 1);
      }
    },
    nextKey(pacedAllowed) {
      if (!keys.length || (keys[0].paced && !pacedAllowed)) return -1;
      return keys.shift().code;
    },
    // Calls resume once, when a key comes or after ms.
    waitForKey(ms, resume) {
      const timer = setTimeout(() => { wakeProgram = null; resume(); }, ms);
      wakeProgram = () => { wakeProgram = null; clearTimeout(timer); setTimeout(resume, 0); };
      if (keys.length) wakeProgram();
    },
    waiting(on) { state.waiting = on; },
    tone(freq, ms) {
      ++state.tones;
      if (!audio || audio.state !== 'running' || freq <= 0 || ms <= 0) return;
      const oscillator = audio.createOscillator();
      const gain = audio.createGain();
      oscillator.type = 'square';
      oscillator.frequency.value = freq;
      gain.gain.value = 0.05;
      oscillator.connect(gain).connect(audio.destination);
      oscillator.start();
      oscillator.stop(audio.currentTime + ms / 1000);
    },
    ended() { state.ended = true; },
  };

  // ---- Drive C: ----

  function files_of_drive() {
    const out = [];
    for (const name of FS.readdir(k_drive_c)) {
      if (name === '.' || name === '..') continue;
      const info = FS.stat(k_drive_c + '/' + name);
      if (FS.isFile(info.mode)) out.push({ name, size: info.size });
    }
    return out.sort((a, b) => (a.name < b.name ? -1 : a.name > b.name ? 1 : 0));
  }

  function download(name) {
    const bytes = FS.readFile(k_drive_c + '/' + name);
    const url = URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
    const link = document.createElement('a');
    link.href = url;
    link.download = name;
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(url), 10000);
  }

  let listingTimer = null;
  let shownListing = '';
  function schedule_listing() {
    if (listingTimer || !runtimeReady) return;
    listingTimer = setTimeout(() => { listingTimer = null; show_listing(); }, 300);
  }
  function show_listing() {
    const files = files_of_drive();
    const signature = JSON.stringify(files);
    if (signature === shownListing) return;
    shownListing = signature;
    listing.replaceChildren(...files.map(({ name, size }) => {
      const item = document.createElement('li');
      const link = document.createElement('a');
      link.href = '#';
      link.textContent = name;
      link.title = 'download ' + name + ' (' + size + ' bytes)';
      link.dataset.name = name;
      link.addEventListener('click', (e) => { e.preventDefault(); download(name); });
      if (!startingFiles.has(name)) item.className = 'new';
      item.append(link, ' ' + size);
      return item;
    }));
  }

  // A host name as the page stores it: no folders, nothing hidden.
  function stored_name(name) {
    return name.replace(/[\/\\]/g, '_').replace(/^\.+/, '_');
  }

  // ---- Photos ----

  const k_max_photo_pixels = 100000000;
  let photoModule = null;

  // The photo converter (photo.js), loaded with the first photo.
  function photo_converter() {
    if (!photoModule) {
      photoModule = new Promise((done, failed) => {
        const script = document.createElement('script');
        script.src = 'photo.js';
        script.onload = () => window.LuxoPhoto().then(done, failed);
        script.onerror = () => failed(new Error('photo.js did not load'));
        document.head.append(script);
      });
    }
    return photoModule;
  }

  // The drive's name for a photo: its name without the extension, in
  // capitals, the characters a file name cannot hold as '_', cut to 8,
  // with .MAC.
  function picture_name(name) {
    const base = name.replace(/\.[^.]*$/, '').toUpperCase().replace(/[^A-Z0-9_~!#$%&'()@^{}-]/g, '_');
    return (base.slice(0, 8) || 'PHOTO') + '.MAC';
  }

  // The picture file of a photo: decoded by the browser, upright, with its
  // colours in sRGB and any transparency on white, then dithered and
  // packed by the converter's own code. The header names the photo as the
  // converter names its input.
  async function photo_picture(file) {
    const bitmap = await createImageBitmap(file, {
      imageOrientation: 'from-image', premultiplyAlpha: 'none', colorSpaceConversion: 'default',
    });
    const { width, height } = bitmap;
    if (width * height > k_max_photo_pixels) {
      bitmap.close();
      throw new Error(`the image is ${width} x ${height} pixels, more than 100 megapixels`);
    }
    const canvas = document.createElement('canvas');
    canvas.width = width;
    canvas.height = height;
    const context = canvas.getContext('2d', { willReadFrequently: true });
    context.fillStyle = '#fff';
    context.fillRect(0, 0, width, height);
    context.drawImage(bitmap, 0, 0);
    bitmap.close();
    const rgba = context.getImageData(0, 0, width, height).data;
    const converter = await photo_converter();
    const pixels = converter._malloc(rgba.length);
    const name = converter._malloc(converter.lengthBytesUTF8(file.name) + 1);
    converter.stringToUTF8(file.name, name, converter.lengthBytesUTF8(file.name) + 1);
    try {
      converter.HEAPU8.set(rgba, pixels);
      const size = converter._photo_convert(pixels, width, height, 0, name);
      if (!size) throw new Error('the image is empty');
      const at = converter._photo_result();
      return converter.HEAPU8.slice(at, at + size);
    } finally {
      converter._free(pixels);
      converter._free(name);
    }
  }

  // A PNG, JPEG, GIF or WebP file, told by its first bytes (as the
  // converter tells them), never by its name.
  function is_photo(bytes) {
    const starts = (...values) => values.every((v, i) => bytes[i] === v);
    const text = (at, word) => Array.from(word).every((c, i) => bytes[at + i] === c.charCodeAt(0));
    return starts(0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a) || starts(0xff, 0xd8, 0xff) ||
      text(0, 'GIF87a') || text(0, 'GIF89a') || (text(0, 'RIFF') && text(8, 'WEBP'));
  }

  function store(name, bytes) {
    if (!runtimeReady) pendingFiles.push([name, bytes]);
    else FS.writeFile(k_drive_c + '/' + name, bytes);
  }

  async function add_files(fileList) {
    const made = [];
    for (const file of Array.from(fileList)) {
      const bytes = new Uint8Array(await file.arrayBuffer());
      if (is_photo(bytes)) {
        try {
          const name = picture_name(file.name);
          const started = performance.now();
          store(name, await photo_picture(file));
          state.photoMs = performance.now() - started;
          made.push(name);
        } catch (e) {
          statusLine.textContent = `${file.name}: cannot make a picture of it (${e.message || e}).`;
        }
        continue;
      }
      store(stored_name(file.name), bytes);
    }
    if (made.length) {
      statusLine.textContent = `${made.join(', ')} ${made.length > 1 ? 'are' : 'is'} on drive C:` +
        (program === 'luxo' ? ' (type the name to view it).' : '.');
    }
    if (runtimeReady) show_listing();
    screen.focus();
  }
  chooser.addEventListener('change', () => { add_files(chooser.files); chooser.value = ''; });
  screen.addEventListener('dragover', (e) => { e.preventDefault(); screen.classList.add('dropping'); });
  screen.addEventListener('dragleave', () => screen.classList.remove('dropping'));
  screen.addEventListener('drop', (e) => {
    e.preventDefault();
    screen.classList.remove('dropping');
    add_files(e.dataTransfer.files);
  });

  function fill_drive() {
    FS.mkdir(k_drive_c);
    for (const name of FS.readdir(k_samples)) {
      if (name === '.' || name === '..') continue;
      FS.writeFile(k_drive_c + '/' + name, FS.readFile(k_samples + '/' + name));
      startingFiles.add(name);
    }
    for (const [name, bytes] of pendingFiles) FS.writeFile(k_drive_c + '/' + name, bytes);
    pendingFiles.length = 0;
  }

  // ?file=NAME in the viewer: past the banner, the name, RETURN, typed for
  // the program one key each time it waits.
  function open_named_file() {
    const name = params.get('file');
    if (program !== 'luxo' || !name || !/^[A-Za-z0-9_~!#$%&'()@^{}-]{1,8}(\.[A-Za-z0-9_~-]{0,3})?$/.test(name)) return;
    push_key(pc(32, 57), true);
    for (const ch of name) push_key(ch.codePointAt(0), true);
    push_key(pc(13, 28), true);
  }

  window.luxoPage = {
    state, download, files: () => files_of_drive(), pending: () => keys.length, mapKey: map_key,
    pictureName: picture_name, isPhoto: (bytes) => is_photo(new Uint8Array(bytes)),
  };
  if ('serviceWorker' in navigator) {
    navigator.serviceWorker.register('sw.js').catch((e) => console.warn('no offline copy: ' + e.message));
  }
  window.Module = {
    luxoWeb: page,
    print: (text) => console.log(text),
    printErr: (text) => console.warn(text),
    onRuntimeInitialized() {
      fill_drive();
      runtimeReady = true;
      show_listing();
      open_named_file();
      statusLine.textContent = program + (keysPanel.hidden ? ': click the screen, then type. ' :
        ': tap the keys or type. ') +
        (program === 'luxo' ? 'F1 in a picture shows the keys.' : 'F8 shows the help pages.');
      screen.focus();
      state.started = true;
      Module.callMain(['--display=web', '--mount=C:' + k_drive_c]);
    },
    onExit(status) {
      state.ended = true;
      state.status = status;
      statusLine.textContent = program + ' has ended. Reload the page to start it again.';
      show_listing();
    },
  };
})();
