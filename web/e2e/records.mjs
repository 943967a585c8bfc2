// Records as the native side sends them, shared by the page tests.

/** A profile record: logged in, nothing unread, no number, tags or notification unless `changes` say so. */
export const profile = (id, name, changes = {}) => ({
  id, name, user_data_dir: `/data/${id}`, unread: false, is_logged_in: true, number: null,
  muted: false, tags: [], last_notification_date: null, ...changes,
});

export const TAGS = [
  { id: 't1', name: 'Trabajo', color: '#2563eb' },
  { id: 't2', name: 'Ventas', color: '#d97706' },
  { id: 't3', name: 'Familia', color: '#9333ea' },
];
