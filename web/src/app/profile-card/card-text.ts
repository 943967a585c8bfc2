// What a card reads from its page title and from the time of the last notification.

/** A title with both parentheses anywhere counts as unread, whatever the profile record says. */
export function hasUnreadMessages(title: string | null | undefined): boolean {
  const text = title ?? '';
  return text.includes('(') && text.includes(')');
}

/** Hexadecimal, octal and binary forms, which the page's number parsing also reads. */
const NOT_DECIMAL = /^\s*0[xob]/i;

/**
 * The number in the title's first word, "(3) Chats" -> 3; null when that word holds none.
 * A count is a whole number of messages that the page holds exactly: "1.5", "-1", "Infinity",
 * "1e400" and 2^53 or more are none (the last would show another number than the title's).
 */
export function getUnreadCount(title: string | null | undefined): number | null {
  if (!title) return null;
  const first = title.split(' ')[0];
  if (!first.includes('(') && !first.includes(')')) return null;
  // Read as the page reads a decimal number ("+2", "1e3" and "5." count); an empty rest reads 0.
  const rest = first.replace(/[()]/g, '');
  const count = Number(rest);
  if (NOT_DECIMAL.test(rest) || !Number.isSafeInteger(count) || count < 0) return null;
  return count + 0; // "-0" is no count below zero, and shows as 0
}

const pad = (n: number) => String(n).padStart(2, '0');

const sameDay = (a: Date, b: Date) =>
  a.getFullYear() === b.getFullYear() && a.getMonth() === b.getMonth() && a.getDate() === b.getDate();

/** "Hoy, HH:MM", "Ayer, HH:MM" or "DD/MM, HH:MM", by calendar day in local time. */
export function formatLastNotificationDate(value: string | null | undefined, now = new Date()): string {
  const date = value ? new Date(value) : null;
  // The native side writes only RFC 3339 text; anything else is as good as no date.
  if (!date || Number.isNaN(date.getTime())) return 'No detectada';
  const time = `${pad(date.getHours())}:${pad(date.getMinutes())}`;
  if (sameDay(date, now)) return `Hoy, ${time}`;
  const yesterday = new Date(now.getFullYear(), now.getMonth(), now.getDate() - 1);
  if (sameDay(date, yesterday)) return `Ayer, ${time}`;
  return `${pad(date.getDate())}/${pad(date.getMonth() + 1)}, ${time}`;
}
