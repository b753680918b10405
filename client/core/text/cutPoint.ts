/**
 * Where a text too long for its cell is cut: the head, cut with an ellipsis, and the
 * tail, the part that tells it from its neighbours, kept whole. The two joined give the
 * text back. The tail is empty when nothing in the text stands out as distinguishing.
 */
export interface CutParts {
  head: string;
  tail: string;
}

const parts = (text: string, tailStart: number): CutParts => ({ head: text.slice(0, tailStart), tail: text.slice(tailStart) });

// Separators between the parts of a reference: "Bât. A – Apt 404", "Résidence Les Pins, lot 12".
const LOT_SEPARATORS = [' – ', ' — ', ' - ', ', ', ' / '];

/**
 * A lot's reference keeps its last part, the unit within the building: "Apt 404" of
 * "Bât. A – Apt 404"; without a separator, its last word ("12" of "Lot 12").
 */
export function lotParts(ref: string): CutParts {
  const trimmed = ref.trimEnd();
  let start = -1;
  for (const separator of LOT_SEPARATORS) {
    const at = trimmed.lastIndexOf(separator);
    if (at >= 0) start = Math.max(start, at + separator.length);
  }
  if (start < 0) start = trimmed.lastIndexOf(' ') + 1;
  return parts(ref, start > 0 ? start : ref.length);
}

// An extension is short and follows a dot that does not start the name.
const EXTENSION = /\.[\p{L}\p{N}]{1,8}$/u;

// Characters after the last separator, at most: a longer last part is a word of the name
// rather than its place in a series.
const SERIES_PART = 8;

/**
 * A file name keeps its extension and, when short, the last part of its stem after a
 * dash, an underscore, a dot or a blank, where names of one series differ: "-12.pdf" of
 * "courrier-signe-12.pdf", "_0042.jpg" of "IMG_2025_0042.jpg", ".pdf" of "rapport.pdf"
 * and of "bail-type-habitation.pdf".
 */
export function fileNameParts(name: string): CutParts {
  const extension = EXTENSION.exec(name);
  const stemEnd = extension && extension.index > 0 ? extension.index : name.length;
  const stem = name.slice(0, stemEnd);
  // The last separator with something before it and after it, close enough to the end.
  let start = stemEnd;
  for (let i = stem.length - 2; i > 0 && i >= stemEnd - SERIES_PART - 1; i--) {
    if ('-_. '.includes(stem[i] as string)) {
      start = i;
      break;
    }
  }
  return parts(name, start);
}
