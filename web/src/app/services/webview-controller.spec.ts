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

  // Each of the four rounded by itself to the nearest whole number, a half upwards, as the native
  // side receives it (JSON): never the right or bottom edge rounded as a sum.
  it.each([
    [[16, 64, 768, 520], [16, 64, 768, 520]],
    [[16, 64, 767.5, 519.4], [16, 64, 768, 519]],
    // Edges 783.8 and 583 would round to 784 and 583, giving 768 and 519.
    [[16.4, 63.5, 767.4, 519.5], [16, 64, 767, 520]],
    [[10.6, 20.6, 100.6, 50.6], [11, 21, 101, 51]],
    [[10.3, 20.3, 100.3, 50.3], [10, 20, 100, 50]],
    [[16.5, 64.5, 767.5, 519.5], [17, 65, 768, 520]],
    [[16.49, 64.51, 0.49, 0.5], [16, 65, 0, 1]],
    // A half upwards below zero too: -0.5 to 0, -1.5 to -1, -2.5 to -2.
    [[-0.5, -1.5, 0, 0], [0, -1, 0, 0]],
    [[-2.5, -0.4, 3.5, 1.5], [-2, 0, 4, 2]],
    [[-16.6, -64.5, 2.5, 0.25], [-17, -64, 3, 0]],
  ])('sends x, y, width, height %j as %j', async ([x, y, width, height], [sx, sy, sw, sh]) => {
    await controller.showWebview('a', { x, y, width, height });
    const sent = JSON.parse(JSON.stringify(bridge.commands()));
    expect(sent).toEqual([{ command: 'show_webview_js_style', args: { id: 'a', x: sx, y: sy, width: sw, height: sh } }]);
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
