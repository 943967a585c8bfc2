// The add dialog's three cases in the real program after Escape and after the window went to the
// back and came again, which xdotool does by giving the keyboard focus to another X window and back.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';

import { spawn } from '../driver/index.mjs';
import { openSession, sleep } from './session.mjs';

describe('the add dialog after Escape and after a window switch', () => {
  let session, main, x11, window, other, otherWindow, click;

  before(async () => {
    session = await openSession();
    ({ main, x11, window, click } = session);
    // Another program's window to switch to; xmessage sets no process id on it, so it is found by class.
    other = spawn('xmessage', ['-geometry', '+900+800', 'otra ventana'], { env: { ...process.env, ...session.display.env }, stdio: 'ignore' });
    for (let i = 0; i < 100 && !otherWindow; i++, await sleep(100)) {
      const found = await x11.xdotool('search', '--onlyvisible', '--class', 'Xmessage').catch(() => '');
      otherWindow = Number(found.split('\n')[0]) || undefined;
    }
    assert.ok(otherWindow, 'the other window');
  }, { timeout: 60000 });

  after(async () => {
    other?.kill();
    await session?.close();
  }, { timeout: 60000 });

  const errorLine = () => main.evaluate(`document.querySelector('app-add-profile p.text-red-500')?.textContent.trim() ?? null`);
  const submitDisabled = () =>
    main.evaluate(`[...document.querySelectorAll('app-add-profile button')].find((b) => b.textContent.trim() === 'Agregar Cuenta').disabled`);
  // Renderings and answers have had their time.
  const settled = () => main.evaluateAsync(`new Promise((r) => requestAnimationFrame(() => setTimeout(() => r(true), 100)))`);

  const steps = {
    Escape: () => x11.key('Escape'),
    'a window switch': async () => {
      await main.evaluate(`(() => {
        window.fieldBlurs = [];
        document.getElementById('profileName').addEventListener('blur', () => fieldBlurs.push(document.hasFocus()));
        return true;
      })()`);
      await x11.xdotool('windowfocus', '--sync', otherWindow);
      await main.waitFor(`!document.hasFocus()`);
      await x11.xdotool('windowfocus', '--sync', window);
      await main.waitFor(`document.hasFocus()`);
      // The field lost the focus with the window and has it again.
      assert.deepEqual(await main.evaluate(`fieldBlurs`), [false]);
      assert.equal(await main.evaluate(`document.activeElement?.id`), 'profileName');
    },
  };

  async function openFresh(act) {
    if (await main.evaluate(`!!document.querySelector('app-add-profile')`)) {
      await click('app-add-profile button', 'Cancelar');
      await main.waitFor(`!document.querySelector('app-add-profile')`);
    }
    await click('app-header button', '+Agregar Cuenta');
    await main.waitFor(`document.activeElement?.id === 'profileName'`);
    await act();
  }

  for (const [name, act] of Object.entries(steps)) {
    it(`the three cases of the add dialog hold after ${name}`, { timeout: 60000 }, async () => {
      // The untouched empty form: the button sends nothing and shows nothing.
      await openFresh(act);
      await click('app-add-profile button', 'Agregar Cuenta');
      await settled();
      assert.equal(await errorLine(), null);
      assert.equal(await submitDisabled(), false);
      assert.equal(await main.evaluate(`document.querySelectorAll('[data-profile-id]').length`), 0);

      // Only the phone field touched: disabled without the error line.
      await openFresh(act);
      await click('#profileNumber');
      await x11.xdotool('type', '--delay', '30', '5512345678');
      await click('app-add-profile h2');
      await settled();
      assert.equal(await submitDisabled(), true);
      assert.equal(await errorLine(), null);

      // The name field gone into and left empty: the error line, and the button disabled.
      await openFresh(act);
      await click('#profileName');
      await click('app-add-profile h2');
      await settled();
      assert.equal(await errorLine(), '¡Ojo! El nombre es obligatorio.');
      assert.equal(await submitDisabled(), true);
      await click('app-add-profile button', 'Cancelar');
      await main.waitFor(`!document.querySelector('app-add-profile')`);
    });
  }
});
