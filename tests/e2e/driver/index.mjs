export { App, dataHome, freePort } from './app.mjs';
export { startDisplay } from './display.mjs';
export { listTargets, Page } from './inspector.mjs';
export { children, descendants } from './processes.mjs';
export { X11 } from './x11.mjs';
