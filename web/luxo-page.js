// The page side of the browser build of luxo and vorn: starts the program
// (luxo.js or vorn.js, compiled by Emscripten) with drive C: as an
// in-memory folder holding the samples, turns key events into PC keys,
// draws what the program's backend hands over on the canvas, plays its
// tones and offers the files of drive C: for download.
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

  const k_drive_c = '/c';
  const k_samples = '/z/SAMPLES';
  const k_pc_key = 1 << 24;
  const k_alt_key = 1 << 25;
  const k_ctrl_key = 1 << 26;

  // What tests and the curious can look at: whether the program sleeps
  // waiting for a key, how many frames it drew and tones it played, whether
  // it has ended.
  const state = { started: false, waiting: false, frames: 0, tones: 0, ended: false, status: null };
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

  document.addEventListener('keydown', (e) => {
    if (e.target instanceof HTMLInputElement || state.ended) return;
    const code = map_key(e);
    if (code === null) return;
    e.preventDefault();
    if (!audio && window.AudioContext) audio = new AudioContext();
    push_key(code, false);
  });
  screen.addEventListener('click', () => screen.focus());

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

  async function add_files(fileList) {
    for (const file of fileList) {
      const bytes = new Uint8Array(await file.arrayBuffer());
      if (!runtimeReady) { pendingFiles.push([file.name, bytes]); continue; }
      FS.writeFile(k_drive_c + '/' + stored_name(file.name), bytes);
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
    for (const [name, bytes] of pendingFiles) FS.writeFile(k_drive_c + '/' + stored_name(name), bytes);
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
  };
  window.Module = {
    luxoWeb: page,
    print: (text) => console.log(text),
    printErr: (text) => console.warn(text),
    onRuntimeInitialized() {
      fill_drive();
      runtimeReady = true;
      show_listing();
      open_named_file();
      statusLine.textContent = program + ': click the screen, then type. ' +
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
