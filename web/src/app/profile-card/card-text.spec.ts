import { formatLastNotificationDate, getUnreadCount, hasUnreadMessages } from './card-text';

describe('the unread test and count from a page title', () => {
  it.each([
    ['(3) Chats', true, 3],
    ['(99+) Chats', true, null],
    ['() Chats', true, 0],
    ['()', true, 0],
    ['Chats (3)', true, null],
    ['Chats', false, null],
    ['', false, null],
    [undefined, false, null],
    ['(12)', true, 12],
    ['(3)\u00a0Chats', true, null], // only a plain space ends the first word
    ['(3 Chats', false, 3], // counted, but not unread: no closing parenthesis anywhere
    ['Chats) (', true, null],
  ])('%j: unread %s, count %j', (title, unread, count) => {
    expect(hasUnreadMessages(title)).toBe(unread);
    expect(getUnreadCount(title)).toBe(count);
  });
});

describe('the unread count reads the first word as the page reads a decimal number', () => {
  it.each([
    ['(5.) Chats', 5],
    ['(1.0) Chats', 1],
    ['(1e3) Chats', 1000],
    ['(+2) Chats', 2],
    ['(-0) Chats', 0],
    ['(007) Chats', 7],
    ['(\t4) Chats', 4], // white space other than U+0020 stays in the word, and the number reads past it
    ['((2)) Chats', 2],
    ['3) Chats', 3],
    ['(9007199254740991) Chats', 9007199254740991],
    // Not decimal numbers: no count, though the badge still shows.
    ['(0x10) Chats', null],
    ['(0b1) Chats', null],
    ['(0o7) Chats', null],
    ['(1,5) Chats', null],
    ['(1_000) Chats', null],
    ['(3a) Chats', null],
    ['(.) Chats', null],
    ['(-) Chats', null],
    // Numbers that are no count of messages: not whole, below zero, endless, or beyond what the
    // page holds exactly.
    ['(1.5) Chats', null],
    ['(.5) Chats', null],
    ['(1e-3) Chats', null],
    ['(-1) Chats', null],
    ['(Infinity) Chats', null],
    ['(-Infinity) Chats', null],
    ['(+Infinity) Chats', null],
    ['(1e400) Chats', null],
    ['(NaN) Chats', null],
    ['(9007199254740993) Chats', null],
    ['(1e21) Chats', null],
  ])('%j counts %j', (title, count) => {
    expect(getUnreadCount(title)).toBe(count);
  });
});

describe('formatLastNotificationDate', () => {
  const env = (globalThis as unknown as { process: { env: Record<string, string | undefined> } }).process.env;
  let savedTz: string | undefined;
  // A zone five hours behind UTC, without summer time, so that offsets and day boundaries show.
  beforeAll(() => {
    savedTz = env['TZ'];
    env['TZ'] = 'America/Bogota';
  });
  afterAll(() => {
    if (savedTz === undefined) delete env['TZ'];
    else env['TZ'] = savedTz;
  });

  const at = (text: string) => new Date(text);

  it.each([
    [null, '2026-06-15T12:00:00-05:00', 'No detectada'],
    [undefined, '2026-06-15T12:00:00-05:00', 'No detectada'],
    ['', '2026-06-15T12:00:00-05:00', 'No detectada'],
    ['ayer por la tarde', '2026-06-15T12:00:00-05:00', 'No detectada'],
    ['2026-06-15T09:05:00-05:00', '2026-06-15T12:00:00-05:00', 'Hoy, 09:05'],
    ['2026-06-15T00:00:00-05:00', '2026-06-15T23:59:59-05:00', 'Hoy, 00:00'],
    ['2026-06-14T23:59:00-05:00', '2026-06-15T00:00:30-05:00', 'Ayer, 23:59'],
    // Across a month and a year boundary.
    ['2026-02-28T23:59:00-05:00', '2026-03-01T08:00:00-05:00', 'Ayer, 23:59'],
    ['2025-12-31T23:59:00-05:00', '2026-01-01T08:00:00-05:00', 'Ayer, 23:59'],
    ['2026-06-13T23:59:00-05:00', '2026-06-15T08:00:00-05:00', '13/06, 23:59'],
    // One year ago today and tomorrow: day and month, never the year.
    ['2025-06-15T10:00:00-05:00', '2026-06-15T12:00:00-05:00', '15/06, 10:00'],
    ['2026-06-16T07:30:00-05:00', '2026-06-15T12:00:00-05:00', '16/06, 07:30'],
    // Stored with another offset: shown in local time, on the local calendar day.
    ['2026-03-01T02:30:00+01:00', '2026-03-01T10:00:00-05:00', 'Ayer, 20:30'],
    ['2026-01-01T03:15:00Z', '2026-01-01T10:00:00-05:00', 'Ayer, 22:15'],
    ['2026-06-15T14:05:00Z', '2026-06-15T12:00:00-05:00', 'Hoy, 09:05'],
  ])('%j at %s reads %j', (value, now, expected) => {
    expect(formatLastNotificationDate(value, at(now))).toBe(expected);
  });
});
