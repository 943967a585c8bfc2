// The start page and its files as the production build makes them, loaded in Chromium.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import { join } from 'node:path';
import { distDir, startHarness } from './harness.mjs';

let h;
let html;
before(async () => {
  h = await startHarness();
  html = await readFile(join(distDir, 'index.html'), 'utf8');
});
after(() => h?.close());

const stylesheet = () => html.match(/href="(styles-[A-Z0-9]{8}\.css)"/)[1];

// The palette as the page's theme must give it; only the shades that the templates use are emitted.
const PALETTE = {
  'red-100': 'oklch(93.6% .032 17.717)', 'red-300': 'oklch(80.8% .114 19.571)',
  'red-400': 'oklch(70.4% .191 22.216)', 'red-500': 'oklch(63.7% .237 25.331)',
  'red-600': 'oklch(57.7% .245 27.325)', 'red-700': 'oklch(50.5% .213 27.518)',
  'red-900': 'oklch(39.6% .141 25.723)', 'amber-500': 'oklch(76.9% .188 70.08)',
  'yellow-400': 'oklch(85.2% .199 91.936)', 'yellow-500': 'oklch(79.5% .184 86.047)',
  'green-50': 'oklch(98.2% .018 155.826)', 'green-100': 'oklch(96.2% .044 156.743)',
  'green-300': 'oklch(87.1% .15 154.449)', 'green-400': 'oklch(79.2% .209 151.711)',
  'green-500': 'oklch(72.3% .219 149.579)', 'green-600': 'oklch(62.7% .194 149.214)',
  'green-700': 'oklch(52.7% .154 150.069)', 'green-800': 'oklch(44.8% .119 151.328)',
  'green-900': 'oklch(39.3% .095 152.535)', 'green-950': 'oklch(26.6% .065 152.934)',
  'blue-400': 'oklch(70.7% .165 254.624)', 'blue-500': 'oklch(62.3% .214 259.815)',
  'blue-600': 'oklch(54.6% .245 262.881)', 'blue-700': 'oklch(48.8% .243 264.376)',
  'gray-100': 'oklch(96.7% .003 264.542)', 'gray-200': 'oklch(92.8% .006 264.531)',
  'gray-300': 'oklch(87.2% .01 258.338)', 'gray-400': 'oklch(70.7% .022 261.325)',
  'gray-500': 'oklch(55.1% .027 264.364)', 'gray-600': 'oklch(44.6% .03 256.802)',
  'gray-700': 'oklch(37.3% .034 259.733)', 'gray-800': 'oklch(27.8% .033 256.848)',
  'zinc-300': 'oklch(87.1% .006 286.286)', 'zinc-500': 'oklch(55.2% .016 285.938)',
  'zinc-600': 'oklch(44.2% .017 285.786)', 'zinc-700': 'oklch(37% .013 285.805)',
  'zinc-800': 'oklch(27.4% .006 286.033)',
};
const canonical = (v) => v.trim().replace(/\s+/g, ' ').replace(/([\s(])0\./g, '$1.');

describe('index.html', () => {
  test('head and body in document order', () => {
    const order = [
      /^<!doctype html>\s*<html lang="es"/,
      /<meta charset="utf-8">/,
      /<title>Corvane<\/title>/,
      /<base href="\/">/,
      /<meta name="viewport" content="width=device-width, initial-scale=1">/,
      /<style>@layer properties;@layer theme,base,components,utilities;/,
      /<link rel="stylesheet" href="styles-[A-Z0-9]{8}\.css" media="print" onload="this\.media='all'">/,
      /<noscript><link rel="stylesheet" href="styles-[A-Z0-9]{8}\.css"><\/noscript>/,
      /<body class="bg-\[#111714\]">\s*<app-root><\/app-root>/,
      /<script src="polyfills-[A-Z0-9]{8}\.js" type="module"><\/script>/,
      /<script src="main-[A-Z0-9]{8}\.js" type="module"><\/script>/,
    ];
    let at = 0;
    for (const pattern of order) {
      const m = html.slice(at).match(pattern);
      assert.ok(m, `${pattern} after offset ${at}`);
      at += m.index + m[0].length;
    }
  });

  test('the critical styles carry the theme, the reset and the body class', () => {
    const style = html.match(/<style>([\s\S]*?)<\/style>/)[1];
    assert.match(style, /@layer theme\{:root\{--font-sans:ui-sans-serif, system-ui, sans-serif, "Apple Color Emoji"/);
    assert.match(style, /\*,:after,:before\{box-sizing:border-box;margin:0;padding:0;border:0 solid\}/);
    assert.match(style, /html\{line-height:1\.5;[^}]*font-family:var\(--default-font-family/);
    assert.match(style, /\.bg-\\\[\\#111714\\\]\{background-color:#111714\}/);
    assert.match(style, /@property --tw-/);
  });

  test('every built file but the page is named by its content hash, and no other file is there', async () => {
    const { readdir } = await import('node:fs/promises');
    const files = (await readdir(distDir, { recursive: true, withFileTypes: true }))
      .filter((e) => e.isFile())
      .map((e) => join(e.parentPath ?? e.path, e.name).slice(distDir.length + 1))
      .sort();
    assert.equal(files.length, 7, files.join(', '));
    assert.deepEqual(files.filter((f) => !/^(main|polyfills)-[A-Z0-9]{8}\.js$|^styles-[A-Z0-9]{8}\.css$/.test(f)), [
      'assets/more-vertical.svg',
      'assets/settings.svg',
      'assets/sounds/new-notification.mp3',
      'index.html',
    ]);
  });
});

describe('in the browser', () => {
  test('the background is #111714 before the stylesheet arrives, and the stylesheet then applies', async () => {
    const release = h.server.hold('/' + stylesheet());
    try {
      const { page } = await h.open({ wait: false });
      await page.goto(h.server.url, { waitUntil: 'domcontentloaded' });
      const early = await page.evaluate(() => ({
        background: getComputedStyle(document.body).backgroundColor,
        media: document.querySelector('link[rel=stylesheet]').media,
      }));
      assert.deepEqual(early, { background: 'rgb(17, 23, 20)', media: 'print' });
      release();
      await page.waitForFunction(() => document.querySelector('link[rel=stylesheet]').media === 'all');
      assert.equal(await page.evaluate(() => getComputedStyle(document.body).backgroundColor), 'rgb(17, 23, 20)');
    } finally {
      release();
    }
  });

  test('the theme gives the palette its values', async () => {
    const { page } = await h.open();
    await page.waitForFunction(() => document.querySelector('link[rel=stylesheet]').media === 'all');
    const theme = await page.evaluate(async () => {
      const css = document.querySelector('style').textContent +
        (await (await fetch(document.querySelector('link[rel=stylesheet]').href)).text());
      const root = getComputedStyle(document.documentElement);
      const out = {};
      for (const [, shade] of css.matchAll(/--color-([a-z]+-\d+):/g)) {
        out[shade] = root.getPropertyValue(`--color-${shade}`);
      }
      return out;
    });
    // The toasts' colours at least; later screens add more shades.
    for (const shade of ['green-400', 'green-500', 'red-400', 'red-500', 'yellow-400', 'yellow-500', 'blue-400', 'blue-500', 'gray-200', 'gray-300', 'gray-400']) {
      assert.ok(shade in theme, `${shade} is in the theme`);
    }
    for (const [shade, value] of Object.entries(theme)) {
      assert.ok(PALETTE[shade], `${shade} is a shade of the palette`);
      assert.equal(canonical(value), canonical(PALETTE[shade]), shade);
    }
  });

  test('the icons and the sound load from the page\'s addresses with their types', async () => {
    const { page } = await h.open();
    const loaded = await page.evaluate(async () => {
      const image = (src) =>
        new Promise((res, rej) => {
          const img = new Image();
          img.onload = () => res([img.naturalWidth, img.naturalHeight]);
          img.onerror = rej;
          img.src = src;
        });
      const types = {};
      for (const path of ['../../assets/settings.svg', '../../assets/more-vertical.svg', '../../assets/sounds/new-notification.mp3']) {
        types[path] = (await fetch(path)).headers.get('content-type');
      }
      const bytes = await (await fetch('../../assets/sounds/new-notification.mp3')).arrayBuffer();
      const size = bytes.byteLength; // decoding takes the buffer over
      const audio = await new OfflineAudioContext(2, 48000, 48000).decodeAudioData(bytes);
      return {
        types,
        settings: await image('../../assets/settings.svg'),
        more: await image('../../assets/more-vertical.svg'),
        sound: { size, rate: audio.sampleRate, channels: audio.numberOfChannels, seconds: audio.duration },
      };
    });
    assert.deepEqual(loaded.types, {
      '../../assets/settings.svg': 'image/svg+xml',
      '../../assets/more-vertical.svg': 'image/svg+xml',
      '../../assets/sounds/new-notification.mp3': 'audio/mpeg',
    });
    assert.deepEqual(loaded.settings, [24, 24]);
    assert.deepEqual(loaded.more, [24, 24]);
    const { seconds, ...sound } = loaded.sound;
    assert.deepEqual(sound, { size: 40704, rate: 48000, channels: 2 });
    // 53 frames of 1152 samples, less what the decoder trims of the encoder's delay.
    assert.ok(seconds > 1.2 && seconds <= 1.272, `${seconds} s`);
  });
});
