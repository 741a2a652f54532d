// The speaker in the browser: the samples the page gives Web Audio, at 48 kHz, are the ones
// the headless runner renders for the same tune, every note as long as the program asked, also
// when the sound wakes from a rest.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, test } from 'node:test';

import * as t from './support.mjs';

const s = await t.session();
after(() => s.close());

// Keeps each block of samples the page gives Web Audio, as the 16-bit numbers they came from.
function listen() {
  window.tolvoHeard = [];
  const create = AudioContext.prototype.createScriptProcessor;
  AudioContext.prototype.createScriptProcessor = function (...args) {
    const node = create.apply(this, args);
    let handler = null;
    const heard = (event) => {
      handler(event);
      window.tolvoHeard.push(Array.from(event.outputBuffer.getChannelData(0),
                                        (v) => Math.round(v * 32768)));
    };
    Object.defineProperty(node, 'onaudioprocess', {
      get: () => handler,
      set: (f) => {
        handler = f;
        node.addEventListener('audioprocess', heard);
      },
    });
    return node;
  };
}

// The samples of a WAV file of 16-bit mono, as the runner writes them.
function wavSamples(file) {
  const bytes = fs.readFileSync(file);
  assert.equal(bytes.toString('latin1', 36, 40), 'data');
  assert.equal(bytes.readUInt32LE(24), 48000);
  const samples = new Int16Array(bytes.readUInt32LE(40) / 2);
  for (let i = 0; i < samples.length; ++i) {
    samples[i] = bytes.readInt16LE(44 + 2 * i);
  }
  return samples;
}

// Where the sound starts: the first sample well off silence.
const kHeard = 50;
const onset = (samples) => samples.findIndex((v) => Math.abs(v) > kHeard);

test('a tune sounds in the page sample for sample as the runner renders it, also after a rest', { skip: s.skip },
     async (c) => {
       const dir = t.dataSetDir('sound');
       const wav = path.join(dir, 'tune.wav');
       const run = t.runHeadless({
         dir, program: 'tuneedit', arg: 'Tolvo.T9', sound: wav,
         keys: 'sync\nshot start\nkey p\nsync\n',
       });
       const theirs = wavSamples(wav);
       const from = onset(theirs);
       assert.ok(from > 0, 'the runner\'s tune is silent');
       const tune = theirs.subarray(from);

       const { page, problems } = await t.openPage(
           await s.fresh(), `${s.url}tuneedit.html?file=Tolvo.T9`, { init: [listen] });
       await t.waitForPicture(page, 'start', run.shot('start'));
       // What the page gave Web Audio from the first sound after block `since`, for as long as
       // the runner's tune.
       const heardFrom = async (since) => (await page.waitForFunction(([length, first, heard]) => {
         const all = window.tolvoHeard.slice(first).flat();
         const at = all.findIndex((v) => Math.abs(v) > heard);
         return at >= 0 && all.length >= at + length ? all.slice(at, at + length) : null;
       }, [tune.length, since, kHeard], { polling: 100, timeout: 30000 })).jsonValue();
       const sameAsTheRunners = (ours, when) => {
         const differs = tune.findIndex((v, i) => ours[i] !== v);
         assert.equal(differs, -1, `${when}, the page's sound differs from the runner's ` +
                                   `${(differs / 48).toFixed(2)} ms into the tune ` +
                                   `(${ours[differs]} for ${tune[differs]})`);
       };

       // How often the speaker came too late: a busy machine held the program (or the page's
       // audio) up, and the tune could not be kept on its frames.
       const late = () => page.evaluate(() => Module._tolvo_speaker_late());
       // Plays the tune and answers what the page gave Web Audio, played again (up to three
       // times) while it came late; null when it never kept up. `ready` comes before each play.
       const play = async (ready) => {
         for (let tries = 0; tries < 3; ++tries) {
           await ready();
           const since = await page.evaluate(() => window.tolvoHeard.length);
           const before = await late();
           await page.keyboard.press('p');
           const ours = await heardFrom(since);
           if (await late() === before) {
             return ours;
           }
           c.diagnostic('the machine was busy during a tune; it plays again');
         }
         return null;
       };

       // The key that plays the tune is the gesture that lets the page sound.
       const first = await play(async () => {});
       if (first === null) {
         c.skip('the machine was too busy to keep a tune on its frames three times over');
         return;
       }
       sameAsTheRunners(first, 'at the start');
       assert.equal(await page.evaluate(() => Module.tolvoAudio.sampleRate), 48000);

       // A long silence lets the sound rest; the next tune wakes it, whole from its first note.
       const rest = async () => {
         await page.waitForFunction(() => Module.tolvoAudio.state === 'suspended', null,
                                    { polling: 100, timeout: 10000 });
         const rested = await page.evaluate(() => window.tolvoHeard.length);
         await page.waitForTimeout(300);
         assert.equal(await page.evaluate(() => window.tolvoHeard.length), rested,
                      'the audio callback ran on while resting');
       };
       const woken = await play(rest);
       if (woken === null) {
         c.skip('the machine was too busy to keep a tune on its frames three times over');
         return;
       }
       sameAsTheRunners(woken, 'after a rest');
       assert.equal(await page.evaluate(() => Module.tolvoAudio.state), 'running');
       assert.deepEqual(problems, []);
     });
