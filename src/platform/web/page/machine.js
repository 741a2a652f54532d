// The machine's side in the page: waits, the canvas, keys and clicks, Web Audio, the text
// pane and the saves in IndexedDB. Runs before the module, in its scope.
(function () {
  'use strict';
  const inPage = typeof document !== 'undefined';
  const kWidth = 640;
  const kHeight = 480;

  // ---- Turns for the browser ----

  // A chain of setTimeout(0) takes 4 ms or more a step; a posted message comes back at once.
  const turns = [];
  let channel = null;
  function turn(f) {
    if (typeof MessageChannel === 'undefined') {
      setTimeout(f, 0);
      return;
    }
    if (channel === null) {
      channel = new MessageChannel();
      channel.port1.onmessage = () => turns.shift()();
    }
    turns.push(f);
    channel.port2.postMessage(0);
  }

  const kStillTurns = 20;
  let wake = null;  // ends the present wait, when it waits for input too
  function inputCame() {
    if (wake !== null) {
      wake();
    }
  }

  // The module's steady clock, read from the module: nanoseconds of performance.now(), cut as
  // it cuts them, less the time out of sight; so a wait ends only once the module too sees its
  // deadline reached.
  let begun = false;  // the program's main has started: the module answers
  const steadyNs = () => (begun ? Module['_tolvo_steady_ns']()
                                : Math.trunc(performance.now() * 1e6));

  // Out of sight (a hidden or frozen page) the program's clocks stand still: the wait under
  // way stands too, its next step kept until the page is in sight again, so the program
  // sleeps through and the page takes no turns for it meanwhile.
  let away = false;
  let parked = null;  // the standing wait's next step
  let awayChanged = () => {};  // the sound's part
  function setAway(now) {
    if (now === away) {
      return;
    }
    away = now;
    if (begun) {
      Module['_tolvo_page_away'](now ? 1 : 0);
    }
    awayChanged();
    if (!now && parked !== null) {
      const step = parked;
      parked = null;
      turn(step);
    }
  }
  if (inPage) {
    let frozen = false;
    const look = () => setAway(document.visibilityState === 'hidden' || frozen);
    document.addEventListener('visibilitychange', look);
    document.addEventListener('freeze', () => {
      frozen = true;
      look();
    });
    document.addEventListener('resume', () => {
      frozen = false;
      look();
    });
    look();
  }

  // Until `deadline` of steadyNs(), or the next input: a timer to just before the deadline
  // (timers come late by up to a millisecond or so), then turns until it has passed. The
  // browser always gets at least one turn.
  Module.tolvoNap = function (deadline, untilInput) {
    return new Promise((resolve) => {
      let done = false;
      let timer = null;
      const finish = () => {
        if (done) {
          return;
        }
        done = true;
        if (timer !== null) {
          clearTimeout(timer);
        }
        if (wake === finish) {
          wake = null;
        }
        resolve();
      };
      let seen = -1;
      let still = 0;
      const step = () => {
        timer = null;
        if (done) {
          return;
        }
        if (away) {
          parked = step;
          return;
        }
        const now = steadyNs();
        const left = (deadline - now) / 1e6;
        // A clock that stands still through turns (a headless browser's virtual time moves
        // only when the page is idle) gets a timer instead.
        still = now === seen ? still + 1 : 0;
        seen = now;
        if (left <= 0) {
          finish();
        } else if (left > 2 || still >= kStillTurns) {
          timer = setTimeout(step, Math.max(left - 1.5, 1));
        } else {
          turn(step);
        }
      };
      if (untilInput) {
        wake = finish;
      }
      turn(step);
    });
  };

  // ---- Text ----

  Module.print = Module.print || ((line) => console.log(line));
  Module.printErr = Module.printErr || ((line) => console.error(line));

  let textPane = null;
  Module.tolvoLine = function (line, error) {
    if (textPane === null && inPage) {
      textPane = document.getElementById('text');  // there before the page is all set up
    }
    if (textPane === null) {
      (error ? Module.printErr : Module.print)(line);
      return;
    }
    const span = document.createElement('span');
    if (error) {
      span.className = 'error';
    }
    span.textContent = line + '\n';
    textPane.appendChild(span);
    textPane.hidden = false;
    textPane.scrollTop = textPane.scrollHeight;
    fit();
  };
  // The editors' titles start with "*" while their file has changes not saved.
  let unsaved = false;
  Module.tolvoTitle = function (title) {
    unsaved = title.startsWith('*');
    if (inPage) {
      document.title = title;
    }
  };

  // ---- The end, and a new start ----

  const programName = (Module.arguments || [])[0] || 'tolvo';
  Module.tolvoEnded = function (status) {
    Module.tolvoStatus = status;
    unsaved = false;
    if (inPage) {
      document.title = document.title.replace(/^\*/, '');
    }
    Module.tolvoAudioRest(true);  // no machine plays it now
    Module.tolvoLine(status === 0 ? programName + ' has ended.'
                                  : programName + ' has ended with status ' + status +
                                        ', an error.',
                     status !== 0);
    if (Module.onTolvoEnded) {
      Module.onTolvoEnded(status);
    }
  };

  // The key that starts the program again, while it is held: its repeats are not the new
  // run's.
  let againKey = null;
  // In a page the player starts the program again with a key (not one of the browser's, which
  // come with Ctrl, Alt or Meta), a click or a tap; outside one the program's end is the end.
  Module.tolvoAgain = function () {
    return new Promise((resolve) => {
      if (!inPage) {
        if (channel !== null) {
          channel.port1.close();  // node keeps running while it is open
          channel = null;
        }
        resolve(0);
        return;
      }
      Module.tolvoLine('Press a key, click or tap to start it again.', false);
      const modifiers = ['Shift', 'Control', 'Alt', 'AltGraph', 'Meta', 'CapsLock', 'NumLock'];
      const again = () => {
        window.removeEventListener('keydown', onKey);
        window.removeEventListener('pointerup', onPointer, true);
        if (textPane !== null) {
          textPane.textContent = '';  // the new run's text screen
          textPane.hidden = true;
          fit();
        }
        Module.tolvoStatus = undefined;
        resolve(1);
      };
      const onKey = (e) => {
        if (e.repeat || e.ctrlKey || e.altKey || e.metaKey || modifiers.includes(e.key) ||
            e.isComposing) {
          return;
        }
        e.preventDefault();
        againKey = e.code;
        again();
      };
      // The page's own links and buttons stay theirs.
      const onPointer = (e) => {
        if (e.isPrimary && e.button === 0 && !(e.target.closest && e.target.closest('a, button'))) {
          again();
        }
      };
      window.addEventListener('keydown', onKey);
      window.addEventListener('pointerup', onPointer, true);
    });
  };

  // ---- Files ----

  // The data files are preloaded into /game, where the programs run. IndexedDB keeps the
  // saves in /persist, apart: loading it changes only /persist, so an answer that comes late
  // cannot take away the data files. Its saves are copied into /game at the start when they
  // came in time; a late answer only lets later saves be written through.
  const saves = {
    state: 'waiting',
    ready: false,
    names: new Map(),  // saved, not yet in IndexedDB: each name's bytes as saved
    kept: new Set(),   // in IndexedDB but not loaded: never written over
    syncing: false,    // a write to IndexedDB, or a read from it, is under way
    again: false,
    behind: false,     // the last write failed: IndexedDB lacks a save of this tab's
    idle: [],          // what waits until no write is under way
  };
  Module.tolvoSaves = saves;
  const kPersist = '/persist';
  const kGame = '/game';
  const kWaitForSavesMs = 2000;

  function plainName(name) {
    return name !== '' && name !== '.' && name !== '..' && name.indexOf('/') < 0;
  }

  // The tabs on the page's address write to IndexedDB one at a time, where the browser has
  // Web Locks (a page from https or from this machine): no other tab's save comes between a
  // tab's read of IndexedDB and its write.
  function oneTabAtATime(work) {
    const locks = typeof navigator !== 'undefined' ? navigator.locks : undefined;
    if (!locks) {
      work(() => {});
      return;
    }
    let started = false;
    locks.request('tolvo-saves', () => new Promise((release) => {
      started = true;
      work(release);
    })).catch(() => {
      if (!started) {
        work(() => {});
      }
    });
  }

  // This tab's saves to IndexedDB; one that did not get there is carried by the next write.
  function sync() {
    if (saves.syncing) {
      saves.again = true;
      return;
    }
    if (saves.names.size === 0) {
      return;
    }
    saves.syncing = true;
    const carried = new Map(saves.names);
    saves.names.clear();
    oneTabAtATime((release) => write(carried, (err) => {
      release();
      if (err) {
        Module.printErr('tolvo: the save did not reach IndexedDB: ' + err);
        carried.forEach((data, name) => {
          if (!saves.names.has(name)) {
            saves.names.set(name, data);
          }
        });
      }
      saves.behind = !!err;
      synced();
    }));
  }

  // syncfs(false) writes every file of /persist whose time is not IndexedDB's, and removes
  // what /persist lacks: a tab's copy of another tab's save would go back over it. So /persist
  // is first brought to what IndexedDB holds, then the saves go in, each whole under a new
  // name, then renamed: the stored file is the old or the new.
  function write(carried, end) {
    FS.syncfs(true, (err) => {
      if (err) {
        end(err);
        return;
      }
      try {
        carried.forEach((data, name) => {
          const temporary = kPersist + '/.' + name + '.new';
          FS.writeFile(temporary, data);
          FS.rename(temporary, kPersist + '/' + name);
        });
      } catch (e) {
        end(e);
        return;
      }
      FS.syncfs(false, end);
    });
  }

  // A write or read of IndexedDB is over: the next write, or what waited for none.
  function synced() {
    saves.syncing = false;
    if (saves.again) {
      saves.again = false;
      sync();
      return;
    }
    while (!saves.syncing && saves.idle.length > 0) {
      saves.idle.shift()();
    }
  }

  // Another tab on the page's address may have saved `name` since this one loaded its files:
  // before the program opens a file to read it, IndexedDB's copy is brought in, once this
  // tab's own saves have reached it. A page whose saves were not loaded at the start (or are
  // kept in memory only), or whose last save did not reach IndexedDB, reads what it has.
  Module.tolvoFetch = function (name) {
    return new Promise((resolve) => {
      if (saves.state !== 'loaded' || !saves.ready || !plainName(name)) {
        resolve();
        return;
      }
      let done = false;
      const finish = () => {
        if (!done) {
          done = true;
          resolve();
        }
      };
      // IndexedDB that stops answering leaves the program its own copy.
      const timer = setTimeout(finish, kWaitForSavesMs);
      const read = () => {
        if (saves.behind) {
          clearTimeout(timer);
          finish();
          return;
        }
        saves.syncing = true;
        FS.syncfs(true, (err) => {
          clearTimeout(timer);
          const stored = kPersist + '/' + name;
          if (err) {
            Module.printErr('tolvo: ' + name + ' could not be read from IndexedDB: ' + err);
          } else if (!done && FS.analyzePath(stored).exists && FS.isFile(FS.stat(stored).mode)) {
            FS.writeFile(kGame + '/' + name, FS.readFile(stored));
          }
          finish();
          synced();
        });
      };
      if (saves.syncing) {
        saves.idle.push(read);
      } else {
        read();
      }
    });
  };

  function writeThrough() {
    if (!saves.ready) {
      return;
    }
    for (const name of saves.names.keys()) {
      if (saves.kept.has(name)) {
        Module.tolvoLine('tolvo: ' + name + ' is not kept in this browser, which still holds ' +
                         'the one saved before; reload the page to have that one back', true);
        saves.names.delete(name);
      }
    }
    sync();
  }

  // The bytes are taken now: the program may open the file again before they are written.
  Module.tolvoSaved = function (name) {
    if (!plainName(name)) {
      return;
    }
    saves.names.set(name, FS.readFile(kGame + '/' + name));
    writeThrough();
    offerDownload(name);
  };

  Module.tolvoBegin = function () {
    begun = true;
    if (away) {
      Module['_tolvo_page_away'](1);  // opened out of sight: the program starts standing
    }
    try {
      FS.mkdir(kGame);
    } catch (e) {
      // there already, with the data files
    }
    FS.chdir(kGame);
    if (saves.state === 'loaded') {
      for (const name of FS.readdir(kPersist)) {
        if (plainName(name) && name[0] !== '.' &&
            FS.isFile(FS.stat(kPersist + '/' + name).mode)) {
          FS.writeFile(kGame + '/' + name, FS.readFile(kPersist + '/' + name));
        }
      }
    }
    // An editor's file that is there already can be downloaded before it is saved again.
    const file = (Module.arguments || [])[1];
    if (file !== undefined && plainName(file) && FS.analyzePath(kGame + '/' + file).exists) {
      offerDownload(file);
    }
    if (inPage) {
      fit();  // by the module's reckoning from now on
    }
  };

  Module.preRun = [].concat(Module.preRun || []);
  Module.preRun.push(() => {
    FS.mkdir(kPersist);
    if (typeof indexedDB === 'undefined') {
      saves.state = 'memory';  // node, or a browser without it
      return;
    }
    FS.mount(IDBFS, {}, kPersist);
    addRunDependency('tolvo-saves');
    let starting = true;
    const start = (state) => {
      saves.state = state;
      if (starting) {
        starting = false;
        removeRunDependency('tolvo-saves');
      }
    };
    FS.syncfs(true, (err) => {
      if (!starting) {
        // Late: the program plays on the files it has, and its saves are kept from now on,
        // but none over a file IndexedDB kept: that one the next visit loads.
        if (!err) {
          for (const name of FS.readdir(kPersist)) {
            saves.kept.add(name);
          }
        }
        saves.ready = !err;
        saves.state = err ? 'memory' : 'late';
        writeThrough();
        return;
      }
      saves.ready = !err;
      start(err ? 'memory' : 'loaded');
    });
    setTimeout(() => {
      if (starting) {
        start('memory');
      }
    }, kWaitForSavesMs);
  });

  // ?clock=HH:MM:SS.hh: the program's first clock reading, as the headless runner's --clock.
  const clockAt = inPage ? /^(\d\d):([0-5]\d):([0-5]\d)\.(\d\d)$/.exec(
                               new URLSearchParams(location.search).get('clock') || '')
                         : null;
  Module.tolvoClockStart = clockAt !== null && +clockAt[1] < 24
      ? ((+clockAt[1] * 60 + +clockAt[2]) * 60 + +clockAt[3]) * 100 + +clockAt[4]
      : -1;

  Module.tolvoGraphics = () => {};  // no canvas outside a page
  Module.tolvoAudioRest = () => {};
  Module.tolvoRunStarts = () => {};
  Module.tolvoFrameChanged = () => {};
  let offerDownload = () => {};
  if (!inPage) {
    return;
  }

  // ---- The editors' saves, to download; and leaving with changes not saved ----

  const editing = (Module.arguments || [])[0] !== 'tolvo';

  // A link to the file as last saved, made when it is clicked.
  offerDownload = function (name) {
    const link = document.getElementById('download');
    if (!editing || link === null) {
      return;
    }
    link.textContent = 'download ' + name;
    link.hidden = false;
    link.onclick = (e) => {
      e.preventDefault();
      link.blur();  // Space and Return are the program's
      let bytes;
      try {
        bytes = FS.readFile(kGame + '/' + name);
      } catch (err) {
        Module.tolvoLine('tolvo: ' + name + ' cannot be read to download', true);
        return;
      }
      const url = URL.createObjectURL(new Blob([bytes], {type: 'application/octet-stream'}));
      const save = document.createElement('a');
      save.href = url;
      save.download = name;
      document.body.appendChild(save);
      save.click();
      save.remove();
      setTimeout(() => URL.revokeObjectURL(url), 60000);
    };
  };

  // The window asks the editor about unsaved changes when it is closed; a tab can only have
  // the browser ask whether to leave.
  window.addEventListener('beforeunload', (e) => {
    if (unsaved) {
      e.preventDefault();
      e.returnValue = '';
    }
  });

  // A page whose files do not load, or a program stopped by a fault of the machine, says so
  // in the pane rather than leave a black screen. Once, for the first cause.
  let stopShown = false;
  function showStop(what) {
    if (stopShown || Module.tolvoStatus !== undefined) {
      return;
    }
    stopShown = true;
    Module.tolvoLine('tolvo: ' + what + '; reload the page to start again', true);
  }
  const describe = (reason) => (reason && reason.message) || String(reason);
  Module.onAbort = (what) => showStop(
      Module.calledRun ? 'the program stopped: ' + describe(what)
                       : 'the page\'s files did not load: ' + describe(what));
  window.addEventListener('error', (e) => {
    if (e.error instanceof ExitStatus) {
      return;
    }
    const what = describe(e.error || e.message);
    showStop(Module.calledRun ? 'the program stopped: ' + what
                              : 'the page\'s files did not load: ' + what);
  });

  // The program's end resumes from a wait, a promise's callback: its exit is no error.
  window.addEventListener('unhandledrejection', (e) => {
    if (e.reason instanceof ExitStatus) {
      e.preventDefault();
    } else {
      showStop('the program stopped: ' + describe(e.reason));
    }
  });

  // ---- The canvas ----

  // The framebuffer's picture, 640 x 480, is drawn onto the page's canvas at the size the
  // module places it at in the canvas's room, in device pixels: a whole multiple with nearest
  // sampling, or a sharp scale, the picture enlarged to the whole multiple `prescale` with
  // nearest sampling, then filtered smoothly to its size, so only the edges of its pixels are
  // blended. Each frame draws only the parts that the module says have changed; a new size
  // draws all of it.
  let canvas = null;
  let context = null;
  let picture = null;
  let pictureContext = null;
  let enlarged = null;
  let enlargedContext = null;
  let image = null;  // the module's picture in its memory
  let graphics = false;
  let place = null;

  // Where the picture goes in a room of `width` x `height` device pixels, as the module
  // reckons it; before the module is there, the largest 4:3 rectangle in it.
  function placeIn(width, height) {
    if (Module.calledRun && Module['_tolvo_place_screen']) {
      const at = Module['_tolvo_place_screen'](width, height) >> 2;
      return {x: HEAP32[at], y: HEAP32[at + 1], width: HEAP32[at + 2], height: HEAP32[at + 3],
              prescale: HEAP32[at + 4]};
    }
    const w = Math.max(1, Math.min(width, Math.floor(height * kWidth / kHeight)));
    const h = Math.max(1, Math.floor(w * kHeight / kWidth));
    return {x: Math.floor((width - w) / 2), y: Math.floor((height - h) / 2), width: w, height: h,
            prescale: Math.max(1, Math.ceil(w / kWidth))};
  }

  function fit() {
    if (canvas === null) {
      return;
    }
    const room = canvas.parentElement.getBoundingClientRect();
    const ratio = window.devicePixelRatio || 1;
    const p = placeIn(Math.floor(room.width * ratio), Math.floor(room.height * ratio));
    // On whole device pixels of the page, so that the browser draws the canvas as it is.
    const left = Math.round(room.left * ratio + p.x) / ratio - room.left;
    const top = Math.round(room.top * ratio + p.y) / ratio - room.top;
    canvas.style.left = left + 'px';
    canvas.style.top = top + 'px';
    canvas.style.width = p.width / ratio + 'px';
    canvas.style.height = p.height / ratio + 'px';
    if (place !== null && p.width === place.width && p.height === place.height &&
        p.prescale === place.prescale) {
      return;
    }
    place = p;
    canvas.width = p.width;
    canvas.height = p.height;
    context = canvas.getContext('2d', {alpha: false});
    if (p.width !== kWidth * p.prescale && p.prescale > 1) {
      if (enlarged === null) {
        enlarged = document.createElement('canvas');
      }
      enlarged.width = kWidth * p.prescale;
      enlarged.height = kHeight * p.prescale;
      enlargedContext = enlarged.getContext('2d', {alpha: false});
      enlargedContext.imageSmoothingEnabled = false;
    }
    present();
  }

  // How many canvas pixels beyond a changed block the smooth filter may reach: one, and one
  // more for the filter's own rounding.
  const kFilterReach = 2;
  // The smooth filter steps along each run of pixels it draws from the run's left end, and a
  // pixel whose sample falls just on the edge between two of its blend weights takes the one
  // or the other by the rounding on the way. So that a part drawn again is what the whole
  // picture drawn at once shows, every draw starts its runs at the same columns: the canvas in
  // columns this wide, each drawn from its left edge, alternate ones together (two side by side
  // would be one run).
  const kRunColumn = 64;

  // The picture onto the canvas, at its place's size: all of it, or with `rects` (framebuffer
  // pixels) only the canvas's pixels that those can reach, clipped to them. A picture shrunk
  // below its size is always drawn whole.
  function present(rects) {
    if (context === null) {
      return;
    }
    const whole = place.width === kWidth * place.prescale;
    const sharp = !whole && place.prescale > 1;
    const partly = rects !== undefined && (whole || sharp);
    if (partly && rects.length === 0) {
      return;
    }
    // Bilinear from the enlargement, which it shrinks by less than half; a picture shrunk below
    // its size (a room under 640 device pixels) is better averaged.
    context.imageSmoothingEnabled = !whole;
    context.imageSmoothingQuality = place.prescale > 1 ? 'low' : 'high';
    const p = place.prescale;
    const enlarge = (r) => [r.x * p, r.y * p, r.w * p, r.h * p];
    if (sharp) {
      const parts = partly ? rects : [{x: 0, y: 0, w: kWidth, h: kHeight}];
      drawClipped(enlargedContext, picture, [parts.map(enlarge)]);
      drawClipped(context, enlarged, runColumns(parts));
    } else if (partly) {
      drawClipped(context, picture, [rects.map(enlarge)]);
    } else {
      context.drawImage(picture, 0, 0, place.width, place.height);
    }
  }

  // The canvas's pixels that the smooth filter draws from `rects` (framebuffer pixels), cut at
  // the run columns: for each of the two sets of alternate columns, [x, y, width, height] each.
  function runColumns(rects) {
    const sx = place.width / kWidth;
    const sy = place.height / kHeight;
    const sets = [[], []];
    for (const r of rects) {
      const left = Math.max(0, Math.floor(r.x * sx) - kFilterReach);
      const right = Math.min(place.width, Math.ceil((r.x + r.w) * sx) + kFilterReach);
      const top = Math.max(0, Math.floor(r.y * sy) - kFilterReach);
      const bottom = Math.min(place.height, Math.ceil((r.y + r.h) * sy) + kFilterReach);
      for (let c = Math.floor(left / kRunColumn); c * kRunColumn < right; ++c) {
        const x = c * kRunColumn;
        sets[c % 2].push([x, top, Math.min(kRunColumn, place.width - x), bottom - top]);
      }
    }
    return sets;
  }

  // `from` drawn whole onto `c` at its size, once for each set of rectangles, clipped to them.
  function drawClipped(c, from, sets) {
    for (const set of sets) {
      if (set.length === 0) {
        continue;
      }
      c.save();
      c.beginPath();
      for (const r of set) {
        c.rect(r[0], r[1], r[2], r[3]);
      }
      c.clip();
      c.drawImage(from, 0, 0, c.canvas.width, c.canvas.height);
      c.restore();
    }
  }

  // The canvas is drawn at the next animation frame after the program has changed the picture
  // (it says so as it hands the thread back), and at each one while a controller is looked at;
  // a page whose picture stands still takes no frames at all.
  let drawAsked = false;
  function askDraw() {
    if (!drawAsked) {
      drawAsked = true;
      requestAnimationFrame(draw);
    }
  }
  // For the tests (window.tolvoTest.frameTaken): with each frame, the hundredth of the
  // program's clock reading last before the frame's first change was drawn. It is the one the
  // program has when it first hands the thread back after drawing; by the animation frame that
  // takes the picture it may have read the clock again.
  let changeReading = null;
  const lastReading = () => (Module['_tolvo_last_reading'] ? Module['_tolvo_last_reading']() : -1);
  Module.tolvoFrameChanged = () => {
    if (changeReading === null) {
      changeReading = lastReading();
    }
    askDraw();
  };

  // The rectangles of the picture that the frame last taken changed.
  function takenRects() {
    const at = Module['_tolvo_frame_rects']() >> 2;
    const rects = [];
    for (let i = 0; i < HEAP32[at]; ++i) {
      const r = at + 1 + 4 * i;
      rects.push({x: HEAP32[r], y: HEAP32[r + 1], w: HEAP32[r + 2], h: HEAP32[r + 3]});
    }
    return rects;
  }

  function draw() {
    drawAsked = false;
    lookAtPads();
    if (pictureContext !== null && graphics) {
      const frame = Module['_tolvo_frame'] ? Module['_tolvo_frame']() : 0;
      if (frame) {
        const rects = takenRects();
        // Put from the module's memory, only the parts that changed. (Memory that grows is
        // another buffer; a new run's picture lies elsewhere.)
        if (image === null || image.data.buffer !== HEAPU8.buffer ||
            image.data.byteOffset !== frame) {
          image = new ImageData(new Uint8ClampedArray(HEAPU8.buffer, frame, kWidth * kHeight * 4),
                                kWidth, kHeight);
        }
        for (const r of rects) {
          pictureContext.putImageData(image, 0, 0, r.x, r.y, r.w, r.h);
        }
        present(rects);
        if (window.tolvoTest && window.tolvoTest.frameTaken) {
          window.tolvoTest.frameTaken(changeReading !== null ? changeReading : lastReading());
        }
        changeReading = null;
      }
    }
    if (padsConnected && !editing) {
      askDraw();
    }
  }

  Module.tolvoGraphics = function (on) {
    graphics = on;
    if (pictureContext !== null) {
      pictureContext.fillStyle = '#000';
      pictureContext.fillRect(0, 0, kWidth, kHeight);
      present();
    }
  };

  function toggleFullScreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen();
    } else {
      document.documentElement.requestFullscreen().catch(() => {});
    }
  }

  // ---- Sound ----

  let audio = null;
  let audioResting = false;  // the machine has let it rest in a long silence
  // Browsers let a page sound only after a gesture: the first key or click starts it.
  function startAudio() {
    if (audio !== null) {
      if (audio.state === 'suspended' && !audioResting && !away) {
        audio.resume();  // a browser may hold it back until a gesture
      }
      return;
    }
    const AudioContextClass = window.AudioContext || window.webkitAudioContext;
    if (!AudioContextClass) {
      return;
    }
    try {
      audio = new AudioContextClass({sampleRate: 48000});
    } catch (e) {
      return;  // no 48 kHz: silence, with the same timing
    }
    // 512 frames a call, as the window's device; the renderer's edges need the rate above.
    const node = audio.createScriptProcessor(512, 0, 1);
    node.onaudioprocess = (event) => {
      const out = event.outputBuffer.getChannelData(0);
      const samples = Module['_tolvo_audio'](out.length);
      if (!samples) {
        out.fill(0);
        return;
      }
      const from = samples >> 1;
      for (let i = 0; i < out.length; ++i) {
        out[i] = HEAP16[from + i] / 32768;
      }
    };
    Module.tolvoAudio = audio;  // for a look from the developer tools and the tests
    node.connect(audio.destination);
    Module['_tolvo_audio_start']();
    audio.resume();
  }

  // The callback costs the page's thread even in silence, so a long one lets it rest; and out
  // of sight the sound is silent, with the program's clock standing.
  function settleAudio() {
    if (audio !== null) {
      (audioResting || away ? audio.suspend() : audio.resume()).catch(() => {});
    }
  }
  Module.tolvoAudioRest = function (rest) {
    audioResting = rest;
    settleAudio();
  };
  awayChanged = settleAudio;
  // A new run's machine takes the sound that has started.
  Module.tolvoRunStarts = function () {
    if (audio !== null) {
      Module['_tolvo_audio_start']();
      Module.tolvoAudioRest(false);
    }
  };

  // ---- Keys and clicks ----

  function flagsOf(e) {
    const has = (name) => (e.getModifierState ? e.getModifierState(name) : false);
    return (e.shiftKey ? 1 : 0) | (e.ctrlKey ? 2 : 0) | (e.altKey ? 4 : 0) | (e.metaKey ? 8 : 0) |
           (has('AltGraph') ? 16 : 0) | (e.getModifierState ? 32 : 0) | (has('NumLock') ? 64 : 0) |
           (e.repeat ? 128 : 0) | (e.isComposing ? 256 : 0);
  }

  // The key's code and key in the module's buffer for them. Not through ccall: while the
  // program waits, ccall takes the call for one that waits too, answers a promise and keeps
  // its stack until the program ends.
  function keyText(e) {
    const text = Module['_tolvo_key_text']();
    const half = Module['_tolvo_key_text_half']();
    stringToUTF8(e.code || '', text, half);
    stringToUTF8(e.key || '', text + half, half);
    return [text, text + half];
  }

  window.addEventListener('keydown', (e) => {
    if (!Module['_tolvo_key_down']) {
      return;
    }
    if (e.repeat && e.code === againKey) {
      e.preventDefault();
      return;
    }
    const answer = Module['_tolvo_key_down'](...keyText(e), flagsOf(e));
    if (answer & 1) {
      e.preventDefault();
    }
    if (answer & 2) {
      toggleFullScreen();
    }
    startAudio();
    inputCame();
  });

  // For the page's other parts (touch.js): tolvoKey gives the key that a keydown of `code` and
  // `key` with nothing held gives; tolvoTouchButton hands on a touch button going down or up,
  // named by its key as machine::KeyNamed names keys; tolvoFit places the picture again once
  // the page's layout has changed.
  Module.tolvoKey = function (code, key) {
    if (Module.calledRun && Module['_tolvo_key_down']) {
      Module['_tolvo_key_down'](...keyText({code, key}), 0);
      startAudio();
      inputCame();
    }
  };
  Module.tolvoTouchButton = function (name, down) {
    if (Module.calledRun && Module['_tolvo_touch_button']) {
      const text = Module['_tolvo_key_text']();
      stringToUTF8(name, text, Module['_tolvo_key_text_half']());
      if (Module['_tolvo_touch_button'](text, down ? 1 : 0) > 0) {
        inputCame();
      }
      startAudio();
    }
  };
  Module.tolvoFit = () => fit();
  window.addEventListener('keyup', (e) => {
    if (e.code === againKey) {
      againKey = null;
    }
    if (Module['_tolvo_key_up']) {
      Module['_tolvo_key_up'](...keyText(e), flagsOf(e));
    }
  });
  window.addEventListener('blur', () => {
    if (Module['_tolvo_blur']) {
      Module['_tolvo_blur']();
    }
  });

  // ---- Game controllers ----

  // The browser tells of a controller's buttons only when asked: once one is connected, each
  // animation frame looks at them and hands on what changed. The game takes controllers in
  // the standard layout, as the window takes those SDL knows; the editors take none.
  const kAxes = 2;  // the left stick's
  const padsSeen = new Map();  // a pad's index: its buttons and axes as last handed on
  let padsConnected = false;

  function lookAtPads() {
    if (!padsConnected || editing || !Module['_tolvo_pad_button'] || !navigator.getGamepads) {
      return;
    }
    let keys = 0;
    const present = new Set();
    for (const pad of navigator.getGamepads()) {
      if (!pad || !pad.connected || pad.mapping !== 'standard') {
        continue;
      }
      present.add(pad.index);
      let seen = padsSeen.get(pad.index);
      if (seen === undefined) {
        seen = {buttons: [], axes: []};
        padsSeen.set(pad.index, seen);
      }
      pad.buttons.forEach((button, i) => {
        const down = button.pressed;
        if ((seen.buttons[i] || false) !== down) {
          seen.buttons[i] = down;
          keys += Module['_tolvo_pad_button'](pad.index, i, down ? 1 : 0);
        }
      });
      for (let i = 0; i < kAxes && i < pad.axes.length; ++i) {
        if ((seen.axes[i] || 0) !== pad.axes[i]) {
          seen.axes[i] = pad.axes[i];
          keys += Module['_tolvo_pad_axis'](pad.index, i, pad.axes[i]);
        }
      }
    }
    for (const index of padsSeen.keys()) {
      if (!present.has(index)) {
        padsSeen.delete(index);
        Module['_tolvo_pad_gone'](index);
      }
    }
    if (keys > 0) {
      inputCame();
    }
  }

  window.addEventListener('gamepadconnected', () => {
    padsConnected = true;
    askDraw();
  });

  // A place beyond the screen (a drag's) is kept within what the program's numbers hold.
  function screenPlace(offset, size, pixels) {
    return Math.min(32767, Math.max(-32768, Math.floor(offset * pixels / size)));
  }

  function pointer(kind, e) {
    const box = canvas.getBoundingClientRect();
    const x = screenPlace(e.clientX - box.left, box.width, kWidth);
    const y = screenPlace(e.clientY - box.top, box.height, kHeight);
    Module['_tolvo_pointer'](kind, x, y);
    inputCame();
  }

  function setUp() {
    canvas = document.getElementById('screen');
    textPane = document.getElementById('text');
    picture = document.createElement('canvas');
    picture.width = kWidth;
    picture.height = kHeight;
    pictureContext = picture.getContext('2d', {alpha: false});
    pictureContext.fillStyle = '#000';
    pictureContext.fillRect(0, 0, kWidth, kHeight);
    Module.tolvoPicture = picture;  // for a look from the developer tools and the tests
    // The mouse, a touch and a pen alike. A drag begun on the screen goes on when the pointer
    // leaves it, as in the window: the program follows its way out up to the edge of what it
    // draws on.
    let held = null;  // the pointer that drags
    canvas.addEventListener('pointerdown', (e) => {
      if (e.button === 0 && e.isPrimary && Module['_tolvo_pointer']) {
        held = e.pointerId;
        try {
          canvas.setPointerCapture(e.pointerId);
        } catch (err) {
          // a pointer no longer down: its moves come to the canvas only while over it
        }
        startAudio();
        pointer(0, e);
      }
    });
    canvas.addEventListener('pointermove', (e) => {
      if (e.pointerId !== held) {
        return;
      }
      if ((e.buttons & 1) === 0) {
        held = null;
      } else if (Module['_tolvo_pointer']) {
        pointer(1, e);
      }
    });
    const letGo = (e) => {
      if (e.pointerId === held) {
        held = null;
      }
    };
    canvas.addEventListener('pointerup', (e) => {
      letGo(e);
      startAudio();  // a touch's gesture counts when it ends
    });
    canvas.addEventListener('pointercancel', letGo);
    // A finger held on the screen is a drag, not a call for the browser's menu.
    canvas.addEventListener('contextmenu', (e) => {
      if (held !== null) {
        e.preventDefault();
      }
    });
    const button = document.getElementById('fullscreen');
    if (button !== null) {
      button.addEventListener('click', () => {
        toggleFullScreen();
        button.blur();  // Space and Return are the program's
      });
    }
    window.addEventListener('resize', fit);
    document.addEventListener('fullscreenchange', fit);
    if (typeof ResizeObserver !== 'undefined') {
      new ResizeObserver(fit).observe(canvas.parentElement);  // the text pane and the buttons
    }
    fit();
    askDraw();
  }

  if (document.readyState === 'loading') {
    document.addEventListener('DOMContentLoaded', setUp);
  } else {
    setUp();
  }
})();
