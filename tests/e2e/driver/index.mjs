export { App, dataHome, freePort } from './app.mjs';
export { startDisplay, startWayland } from './display.mjs';
export { listTargets, Page } from './inspector.mjs';
export { asTheUser, canBecome, privateMountsRefused, skip, withPrivateMounts } from './privileges.mjs';
export { children, descendants, signal } from './processes.mjs';
export { spawn, terminate } from './spawned.mjs';
export { X11 } from './x11.mjs';
