// Keeps keyboard focus and clicks inside an open dialog: everything beside the dialog's branch of
// the page, at every level up to the body, is made inert while the dialog lives. Dialogs stack
// (the tag-delete confirmation over the tag manager), so every element counts its holders and is
// given back only by the last one, in the state it had before the first.

/** The notices lie above every dialog and their close buttons must stay usable. */
const ALWAYS_LIVE = 'app-toast-container';

interface Hold {
  count: number;
  wasInert: boolean;
}

const holds = new WeakMap<Element, Hold>();

function hold(element: Element): void {
  const current = holds.get(element);
  if (current) {
    current.count++;
    return;
  }
  holds.set(element, { count: 1, wasInert: element.hasAttribute('inert') });
  element.setAttribute('inert', '');
}

function release(element: Element): void {
  const current = holds.get(element);
  if (!current) return;
  if (--current.count > 0) return;
  holds.delete(element);
  if (!current.wasInert) element.removeAttribute('inert');
}

/** Makes what lies outside `element` inert; the returned function undoes it. */
export function makeOutsideInert(element: Element): () => void {
  const held: Element[] = [];
  for (let node: Element = element; node !== document.body; ) {
    const parent: Element | null = node.parentElement;
    if (!parent) break;
    for (const sibling of Array.from<Element>(parent.children)) {
      if (sibling === node || sibling.matches(ALWAYS_LIVE)) continue;
      hold(sibling);
      held.push(sibling);
    }
    node = parent;
  }
  let released = false;
  return () => {
    if (released) return;
    released = true;
    for (const sibling of held) release(sibling);
  };
}
