/** One messaging account, in the JSON form the native side sends and takes back. */
export interface Profile {
  id: string;
  name: string;
  user_data_dir: string;
  unread: boolean;
  is_logged_in: boolean;
  number?: string | null;
  muted: boolean;
  tags: string[];
  last_notification_date?: string | null;
}
