/** The columns of `actionable_items` the feed reads; every one is text in the replica. */
export interface FeedItem {
  id: string;
  category: string | null;
  title: string | null;
  status: string | null;
  priority: string | null;
  ai_summary: string | null;
  ai_draft_reply: string | null;
  raw_body: string | null;
  sender_name: string | null;
  sender_email: string | null;
  sender_phone: string | null;
  updated_at: string | null;
  source_event_id: string | null;
}

/** Who sent the item, as the list shows it: name, else e-mail, else phone, else a dash. */
export function senderText(item: Pick<FeedItem, 'sender_name' | 'sender_email' | 'sender_phone'>): string {
  return item.sender_name || item.sender_email || item.sender_phone || '—';
}
