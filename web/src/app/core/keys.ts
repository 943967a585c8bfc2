/** Whether `event` is `key` pressed with none of Alt, Ctrl, Meta and Shift held. */
export function isPlainKey(event: KeyboardEvent, key: string): boolean {
  return event.key === key && !event.altKey && !event.ctrlKey && !event.metaKey && !event.shiftKey;
}
