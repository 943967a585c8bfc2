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

  // The view's four edges land on the container's edges, each rounded to the nearest pixel (a half
  // upwards); its size is the distance between the rounded edges, never a rounded size of its own.
  it.each([
    [{ x: 16, y: 64, width: 768, height: 520 }, { x: 16, y: 64, width: 768, height: 520 }],
    [{ x: 16, y: 64, width: 767.5, height: 519.4 }, { x: 16, y: 64, width: 768, height: 519 }],
    // Right edge 783.8 -> 784 and bottom edge 583 stay put, though the sizes alone round the other way.
    [{ x: 16.4, y: 63.5, width: 767.4, height: 519.5 }, { x: 16, y: 64, width: 768, height: 519 }],
    [{ x: 10.3, y: 20.3, width: 100.3, height: 50.3 }, { x: 10, y: 20, width: 101, height: 51 }],
    [{ x: 10.6, y: 20.6, width: 100.6, height: 50.6 }, { x: 11, y: 21, width: 100, height: 50 }],
    // Halves: every edge rounds upwards.
    [{ x: 16.5, y: 64.5, width: 767, height: 519 }, { x: 17, y: 65, width: 767, height: 519 }],
    [{ x: 16.25, y: 64.25, width: 767.25, height: 519.25 }, { x: 16, y: 64, width: 768, height: 520 }],
    // A container squeezed to less than a pixel.
    [{ x: 16.4, y: 64.6, width: 0.2, height: 0 }, { x: 16, y: 65, width: 1, height: 0 }],
    [{ x: 16, y: 64, width: 0.4, height: 0.5 }, { x: 16, y: 64, width: 0, height: 1 }],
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
