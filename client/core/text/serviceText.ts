/** How many characters of a service's text are shown or stored before it is cut. */
export const SERVICE_TEXT_LIMIT = 300;

/**
 * `text` cut to `SERVICE_TEXT_LIMIT` UTF-16 units and ended with "…" when it was longer;
 * unchanged otherwise. For every text a service chooses (error messages, names, reasons)
 * before it is shown or stored: a page drawing megabytes of one message freezes, and a
 * stored one is drawn again at every redraw. Costs as much as the limit, not the text.
 */
export function cutServiceText(text: string): string {
  if (text.length <= SERVICE_TEXT_LIMIT) return text;
  let end = SERVICE_TEXT_LIMIT;
  // Never split a character made of two units: the half left would draw as garbage.
  const last = text.charCodeAt(end - 1);
  if (last >= 0xd800 && last <= 0xdbff) end -= 1;
  return `${text.slice(0, end)}…`;
}
