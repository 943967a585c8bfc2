// Real input and pictures on the test display: xdotool for the mouse and keyboard, ImageMagick
// for screenshots, and our close_window helper for the window manager's close request.
import { execFile } from 'node:child_process';
import { promisify } from 'node:util';

const run = promisify(execFile);

export class X11 {
  constructor(display) {
    this.env = { ...process.env, DISPLAY: display.display };
    this.screen = { width: display.width, height: display.height };
  }

  async xdotool(...args) {
    const { stdout } = await run('xdotool', args.map(String), { env: this.env });
    return stdout.trim();
  }

  // The visible top-level windows of a process.
  async windowsOf(pid) {
    try {
      const out = await this.xdotool('search', '--onlyvisible', '--pid', pid);
      return out.split('\n').filter(Boolean).map(Number);
    } catch {
      return []; // xdotool fails when nothing matches
    }
  }

  async windowName(window) {
    return this.xdotool('getwindowname', window);
  }

  // { x, y, width, height } of a window on the screen.
  async geometry(window) {
    const out = await this.xdotool('getwindowgeometry', '--shell', window);
    const value = (key) => Number(new RegExp(`^${key}=(-?\\d+)`, 'm').exec(out)[1]);
    return { x: value('X'), y: value('Y'), width: value('WIDTH'), height: value('HEIGHT') };
  }

  async focusedWindow() {
    return Number(await this.xdotool('getwindowfocus', '-f'));
  }

  // The window manager's _NET_ACTIVE_WINDOW; 0 when none is active.
  async activeWindow() {
    return Number(await this.xdotool('getactivewindow').catch(() => 0));
  }

  // Whether the window is mapped with all its ancestors, as xwininfo says ("IsViewable").
  async viewable(window) {
    const { stdout } = await run('xwininfo', ['-id', String(window)], { env: this.env });
    return /Map State: IsViewable/.test(stdout);
  }

  // The window manager's clients from the bottom of the stack to its top.
  async stacking() {
    const { stdout } = await run('xprop', ['-root', '-notype', '_NET_CLIENT_LIST_STACKING'], { env: this.env });
    return [...stdout.matchAll(/0x[0-9a-f]+/g)].map(([id]) => Number(id));
  }

  async minimize(window) {
    await this.xdotool('windowminimize', '--sync', window);
  }

  // The _NET_WM_ICON images of a window: [{ width, height, argb: number[] }].
  async icons(window) {
    const { stdout } = await run('xprop', ['-id', String(window), '-notype', '32c', '_NET_WM_ICON'], {
      env: this.env,
    });
    const numbers = (stdout.split('=')[1] ?? '')
      .split(',')
      .map((n) => n.trim())
      .filter(Boolean)
      .map(Number);
    const images = [];
    for (let i = 0; i + 1 < numbers.length; ) {
      const [width, height] = [numbers[i], numbers[i + 1]];
      images.push({ width, height, argb: numbers.slice(i + 2, i + 2 + width * height) });
      i += 2 + width * height;
    }
    return images;
  }

  async click(x, y, button = 1) {
    await this.xdotool('mousemove', Math.round(x), Math.round(y), 'click', button);
  }

  async key(...keys) {
    await this.xdotool('key', ...keys);
  }

  // The mouse wheel (button 4 up, 5 down) with keys held.
  async wheel(x, y, button, { held = [] } = {}) {
    await this.xdotool('mousemove', Math.round(x), Math.round(y));
    for (const key of held) await this.xdotool('keydown', key);
    await this.xdotool('click', button);
    for (const key of held.reverse()) await this.xdotool('keyup', key);
  }

  async resize(window, width, height) {
    await this.xdotool('windowsize', '--sync', window, width, height);
  }

  // The whole screen: { width, height, pixel(x, y) -> [r, g, b] }; also written to a PNG file
  // when one is named.
  async screenshot(file) {
    const { stdout } = await run('import', ['-window', 'root', '-depth', '8', 'rgb:-'], {
      env: this.env,
      encoding: 'buffer',
      maxBuffer: 64 * 1024 * 1024,
    });
    if (file) await run('import', ['-window', 'root', file], { env: this.env });
    const { width, height } = this.screen;
    return {
      width,
      height,
      pixel: (x, y) => [...stdout.subarray((y * width + x) * 3, (y * width + x) * 3 + 3)],
    };
  }

  async closeWindow(window) {
    await run(process.env.CORVANE_CLOSE_WINDOW, [String(window)], { env: this.env });
  }
}
