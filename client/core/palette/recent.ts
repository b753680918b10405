/** Searches kept per user. */
export const MAX_RECENT = 6;

const key = (userId: string) => `tavrin.palette.recent.${userId}`;

/** The user's last searches that led somewhere, latest first; none when the storage holds nothing readable. */
export function recentSearches(userId: string): string[] {
  try {
    const stored: unknown = JSON.parse(localStorage.getItem(key(userId)) ?? '[]');
    return Array.isArray(stored) ? stored.filter((entry): entry is string => typeof entry === 'string').slice(0, MAX_RECENT) : [];
  } catch {
    return [];
  }
}

/** Put `query` first among the user's searches, once. */
export function rememberSearch(userId: string, query: string): void {
  const text = query.trim().slice(0, 200);
  if (text === '') return;
  const kept = recentSearches(userId).filter((entry) => entry !== text);
  try {
    localStorage.setItem(key(userId), JSON.stringify([text, ...kept].slice(0, MAX_RECENT)));
  } catch (error) {
    console.error('[tavrin] the search could not be kept:', error);
  }
}
