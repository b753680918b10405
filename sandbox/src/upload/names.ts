const types: Record<string, string> = {
  pdf: "application/pdf", png: "image/png", jpg: "image/jpeg", jpeg: "image/jpeg", gif: "image/gif", webp: "image/webp",
  txt: "text/plain", csv: "text/csv", md: "text/markdown",
  xlsx: "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet",
  docx: "application/vnd.openxmlformats-officedocument.wordprocessingml.document",
  ods: "application/vnd.oasis.opendocument.spreadsheet", odt: "application/vnd.oasis.opendocument.text",
  mp4: "video/mp4", mp3: "audio/mpeg", wav: "audio/wav",
};

/**
 * The last segment of a sent file name, without control characters, at most 255 characters;
 * "" when nothing is left, or only "." or "..".
 */
export function cleanFileName(sent: string): string {
  const base = sent.split(/[\\/]/).at(-1) ?? "";
  // eslint-disable-next-line no-control-regex
  const clean = [...base.replace(/[\u0000-\u001f\u007f]/g, "").trim()].slice(0, 255).join("");
  return clean === "." || clean === ".." ? "" : clean;
}

/** A well-formed media type as sent, else one guessed from the name's extension, else octet-stream. */
export function contentTypeOf(name: string, sent: string | undefined): string {
  const given = sent?.split(";")[0].trim().toLowerCase();
  if (given && given !== "application/octet-stream" && /^[a-z0-9][a-z0-9!#$&^_.+-]*\/[a-z0-9][a-z0-9!#$&^_.+-]*$/.test(given)) return given;
  const ext = /\.([a-z0-9]+)$/i.exec(name)?.[1].toLowerCase();
  return (ext && types[ext]) ?? "application/octet-stream";
}
