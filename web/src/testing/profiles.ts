import type { Profile } from '../app/models/profile';

export function profile(id: string, changes: Partial<Profile> = {}): Profile {
  return {
    id,
    name: `Cuenta ${id}`,
    user_data_dir: `/data/${id}`,
    unread: false,
    is_logged_in: true,
    number: null,
    muted: false,
    tags: [],
    last_notification_date: null,
    ...changes,
  };
}
