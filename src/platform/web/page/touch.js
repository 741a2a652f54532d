// The page on a touch screen: buttons for the program's keys beside the picture, and a text
// field that brings up the device's keyboard while the program wants typed text. Runs before
// the module, in its scope, after machine.js; it reaches the machine through Module.tolvo*.
(function () {
  'use strict';
  Module.tolvoTextWanted = () => {};
  if (typeof document === 'undefined') {
    return;
  }

  // Each program's buttons, by the names of the keys they press (machine::KeyNamed) and their
  // labels. Every program has the four directions and the keyboard's button too.
  const kDirections = [['up', '\u25b2'], ['left', '\u25c0'], ['right', '\u25b6'],
                       ['down', '\u25bc']];
  const kKeys = {
    tolvo: [['space', 'drop'], ['p', 'pause'], ['esc', 'Esc'], ['enter', 'Enter']],
    // The colour's keys and the notes' as the editors' help names them.
    picedit: [['space', 'paint'], ['-', '\u2212'], ['+', '+'], ['s', 'save'], ['esc', 'Esc']],
    tuneedit: [['pgup', 'PgUp'], ['pgdn', 'PgDn'], ['ins', 'Ins'], ['del', 'Del'],
               ['p', 'play'], ['s', 'save'], ['esc', 'Esc']],
  };
  const program = (Module.arguments || [])[0];
  const keys = kKeys[program] || kKeys.tolvo;

  let shown = false;
  let field = null;
  let textWanted = false;

  // A button held by one touch or more gives its key once, and lets it go with the last.
  function button(name, label, into) {
    const b = document.createElement('button');
    b.type = 'button';
    b.tabIndex = -1;
    b.dataset.key = name;
    b.textContent = label;
    const touches = new Set();
    b.addEventListener('pointerdown', (e) => {
      e.preventDefault();  // no focus taken from the text field, no mouse events after
      try {
        b.setPointerCapture(e.pointerId);  // let go where the finger is lifted, on or off it
      } catch (err) {
        // a pointer no longer down: its pointerup has come already
        return;
      }
      touches.add(e.pointerId);
      if (touches.size === 1) {
        b.classList.add('down');
        Module.tolvoTouchButton(name, true);
      }
    });
    const letGo = (e) => {
      if (touches.delete(e.pointerId) && touches.size === 0) {
        b.classList.remove('down');
        Module.tolvoTouchButton(name, false);
      }
    };
    b.addEventListener('pointerup', letGo);
    b.addEventListener('pointercancel', letGo);
    b.addEventListener('lostpointercapture', letGo);
    into.appendChild(b);
    return b;
  }

  function pad(id) {
    const group = document.createElement('div');
    group.id = id;
    group.className = 'pad';
    group.addEventListener('contextmenu', (e) => e.preventDefault());
    document.getElementById('area').appendChild(group);
    return group;
  }

  // ---- Typed text ----

  // The field always holds this and what an input method is still composing, which the program
  // has already been given; a Backspace with nothing composed takes the mark away and is told
  // as a Backspace.
  const kMark = ' ';
  let given = kMark;

  function typed(composing) {
    const now = field.value;
    let same = 0;
    while (same < given.length && same < now.length && given[same] === now[same]) {
      ++same;
    }
    if (same > 0 && same < given.length && /[\ud800-\udbff]/.test(given[same - 1])) {
      --same;  // not half a character
    }
    for (let i = [...given.slice(same)].length; i > 0; --i) {
      Module.tolvoKey('Backspace', 'Backspace');
    }
    for (const c of now.slice(same)) {
      Module.tolvoKey('', c);
    }
    given = now;
    if (!composing) {
      field.value = kMark;
      given = kMark;
    }
  }

  function makeField() {
    const form = document.createElement('form');
    form.id = 'typing-form';
    form.autocomplete = 'off';
    field = document.createElement('input');
    field.id = 'typing';
    field.type = 'text';
    field.value = kMark;
    field.setAttribute('autocomplete', 'off');
    field.setAttribute('autocorrect', 'off');
    field.setAttribute('autocapitalize', 'off');
    field.setAttribute('spellcheck', 'false');
    field.setAttribute('enterkeyhint', 'done');
    field.setAttribute('aria-label', 'the keyboard for the program');
    // A keyboard's own keys go to the page's handler as ever; a virtual keyboard's keydowns
    // (code 229, or while it composes) say nothing of the text, which comes as input.
    field.addEventListener('keydown', (e) => {
      if (e.keyCode === 229 || e.isComposing) {
        e.stopPropagation();
      }
    });
    field.addEventListener('input', (e) => typed(e.isComposing));
    field.addEventListener('compositionend', () => typed(false));
    // A virtual keyboard's Enter that came as no key.
    form.addEventListener('submit', (e) => {
      e.preventDefault();
      Module.tolvoKey('Enter', 'Enter');
    });
    form.appendChild(field);
    document.body.appendChild(form);
  }

  function bringUpKeyboard() {
    if (field !== null && document.activeElement !== field) {
      field.focus({preventScroll: true});
    }
  }

  Module.tolvoTextWanted = function (wanted) {
    textWanted = wanted;
    document.documentElement.classList.toggle('typing', wanted);
    if (!shown) {
      return;
    }
    if (wanted) {
      bringUpKeyboard();  // a phone may want a tap on the keyboard's button for it
    } else if (document.activeElement === field) {
      field.blur();
    }
  };

  // ---- The buttons ----

  function show() {
    if (shown) {
      return;
    }
    shown = true;
    document.documentElement.classList.add('touch');
    const dirs = pad('dirs');
    // forEach: the link's optimiser spoils a destructuring for-of.
    kDirections.forEach(([name, label]) => button(name, label, dirs));
    const group = pad('keys');
    keys.forEach(([name, label]) => button(name, label, group));
    makeField();
    // A phone brings its keyboard up only for a user's gesture: this button's.
    const keyboard = document.createElement('button');
    keyboard.type = 'button';
    keyboard.id = 'keyboard';
    keyboard.tabIndex = -1;
    keyboard.textContent = '\u2328';
    keyboard.title = 'keyboard';
    keyboard.addEventListener('pointerdown', (e) => e.preventDefault());
    // A field focused with no gesture may have no keyboard up: it is focused afresh.
    keyboard.addEventListener('click', () => {
      field.blur();
      bringUpKeyboard();
    });
    group.appendChild(keyboard);
    if (textWanted) {
      bringUpKeyboard();
    }
    Module.tolvoFit();
  }

  // A device whose pointer is a finger, or one that tells of touch points; or the first touch.
  function setUp() {
    const coarse = window.matchMedia && window.matchMedia('(pointer: coarse)').matches;
    if (coarse || navigator.maxTouchPoints > 0) {
      show();
    } else {
      window.addEventListener('pointerdown', (e) => {
        if (e.pointerType === 'touch') {
          show();
        }
      });
    }
  }

  if (document.readyState === 'loading') {
    document.addEventListener('DOMContentLoaded', setUp);
  } else {
    setUp();
  }
})();
