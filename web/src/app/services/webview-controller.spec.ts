import { TestBed } from '@angular/core/testing';
import { WebviewController } from './webview-controller';
import { StateManager } from './state-manager';
import { FakeBridge, installFakeBridge } from '../../testing/fake-bridge';

describe('WebviewController', () => {
  let bridge: FakeBridge;
  let controller: WebviewController;
  let state: StateManager;
  let errors: ReturnType<typeof vi.spyOn>;
  let container: HTMLElement | null;

  beforeEach(() => {
    bridge = installFakeBridge();
    controller = TestBed.inject(WebviewController);
    state = TestBed.inject(StateManager);
    errors = vi.spyOn(console, 'error').mockImplementation(() => {});
    vi.spyOn(console, 'log').mockImplementation(() => {});
    container = null;
  });
  afterEach(() => {
    container?.remove();
    vi.restoreAllMocks();
    delete window.__CORVANE__;
  });

  function placeContainer(rect: { left: number; top: number; width: number; height: number }) {
    container = document.createElement('div');
    container.id = 'expanded-webview-container';
    container.getBoundingClientRect = () => ({ ...rect, x: rect.left, y: rect.top }) as DOMRect;
    document.body.append(container);
  }

  it.each([
    [{ x: 16, y: 64, width: 768, height: 520 }, { x: 16, y: 64, width: 768, height: 520 }],
    [{ x: 16, y: 64, width: 767.5, height: 519.4 }, { x: 16, y: 64, width: 768, height: 519 }],
    // Each number by itself: 16.4 + 767.4 would round to 784 as a sum.
    [{ x: 16.4, y: 63.5, width: 767.4, height: 519.5 }, { x: 16, y: 64, width: 767, height: 520 }],
  ])('sends %j as %j', async (rect, sent) => {
    await controller.showWebview('a', rect);
    expect(bridge.commands()).toEqual([{ command: 'show_webview_js_style', args: { id: 'a', ...sent } }]);
  });

  it.each([
    ['showWebview', (c: WebviewController) => c.showWebview('a', { x: 0, y: 0, width: 1, height: 1 }), 'show_webview_js_style', 'Error mostrando webview:'],
    ['hideWebview', (c: WebviewController) => c.hideWebview('a'), 'hide_webview', 'Error ocultando webview a:'],
    ['collapseAllWebviews', (c: WebviewController) => c.collapseAllWebviews(), 'hide_all_webviews_js_style', 'Error ocultando webviews:'],
  ])('%s logs "%s" on a rejection and fails with it', async (_name, run, command, text) => {
    bridge.answer(command, { error: 'Profile not found' });
    await expect(run(controller)).rejects.toBe('Profile not found');
    expect(errors.mock.calls).toEqual([[text, 'Profile not found']]);
  });

  describe('showAndLoadWebview', () => {
    it('measures the container and shows the view over it while the overlay waits for it', async () => {
      placeContainer({ left: 16, top: 64, width: 767.5, height: 519.4 });
      state.expandWebview('a');
      await expect(controller.showAndLoadWebview('a')).resolves.toBe(true);
      expect(bridge.commands()).toEqual([
        { command: 'show_webview_js_style', args: { id: 'a', x: 16, y: 64, width: 768, height: 519 } },
      ]);
    });

    it.each([
      ['closed', () => {}],
      ['open for another profile', (s: StateManager) => s.expandWebview('b')],
      ['already visible', (s: StateManager) => (s.expandWebview('a'), s.setExpandedWebviewVisible())],
    ])('sends nothing when the overlay is %s', async (_name, arrange) => {
      placeContainer({ left: 16, top: 64, width: 768, height: 520 });
      arrange(state);
      await expect(controller.showAndLoadWebview('a')).resolves.toBe(false);
      expect(bridge.commands()).toEqual([]);
    });

    it('fails without a container to measure', async () => {
      state.expandWebview('a');
      await expect(controller.showAndLoadWebview('a')).rejects.toThrow('No se encontró el contenedor de webview expandido');
      expect(bridge.commands()).toEqual([]);
    });
  });

  it.each([
    ['closed', () => {}, [{ command: 'hide_webview', args: { id: 'a' } }]],
    ['open for another profile', (s: StateManager) => s.expandWebview('b'), [{ command: 'hide_webview', args: { id: 'a' } }]],
    ['loading this profile', (s: StateManager) => s.expandWebview('a'), []],
    ['showing this profile', (s: StateManager) => (s.expandWebview('a'), s.setExpandedWebviewVisible()), []],
  ])('a loaded page with the overlay %s sends %j', async (_name, arrange, sent) => {
    arrange(state);
    await controller.onWebviewLoaded('a');
    expect(bridge.commands()).toEqual(sent);
  });
});
