// Real pointer input on elements of the front-end's page, through xdotool at screen coordinates:
// the window's position plus the page's CSS pixels, which equal logical pixels.
import assert from 'node:assert/strict';

export function pointer(page, x11, window) {
  const onScreen = async (at) => {
    const origin = await x11.geometry(window);
    return { x: origin.x + at.x, y: origin.y + at.y };
  };

  // The centre, in page pixels, of the last element that matches `selector` (and whose trimmed
  // text is `text`, when one is given).
  async function centre(selector, text) {
    const found = await page.evaluate(`(() => {
      const all = [...document.querySelectorAll(${JSON.stringify(selector)})]
        .filter((e) => ${JSON.stringify(text ?? null)} === null || e.textContent.trim() === ${JSON.stringify(text ?? '')});
      const e = all.at(-1);
      if (!e) return null;
      const r = e.getBoundingClientRect();
      return { x: r.left + r.width / 2, y: r.top + r.height / 2 };
    })()`);
    assert.ok(found, `nothing to click: ${selector} ${text ?? ''}`);
    return found;
  }

  async function clickPage(x, y) {
    const at = await onScreen({ x, y });
    await x11.click(at.x, at.y);
  }

  return {
    clickPage,
    async click(selector, text) {
      const at = await centre(selector, text);
      await clickPage(at.x, at.y);
    },
    async hover(selector) {
      const at = await onScreen(await centre(selector));
      await x11.xdotool('mousemove', Math.round(at.x), Math.round(at.y));
    },
  };
}
