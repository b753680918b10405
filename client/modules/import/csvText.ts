import { decodeWindows1252 } from './windows1252';

/**
 * Files up to this size are read in the page to check their encoding; a larger one is
 * sent as chosen, for the service to answer (it takes 50 Mo at most).
 */
export const CSV_READ_LIMIT = 50 * 1024 * 1024;

export const UNREADABLE_CSV = 'Le fichier n’est ni un texte UTF-8 ni un texte Windows-1252 : enregistrez-le en CSV UTF-8';

/** The file to send, and whether it had to be converted from Windows-1252. */
export interface CsvToSend {
  file: File;
  converted: boolean;
}

const isUtf8 = (bytes: Uint8Array): boolean => {
  try {
    new TextDecoder('utf-8', { fatal: true }).decode(bytes);
    return true;
  } catch {
    return false;
  }
};

/**
 * The CSV file as the service reads it, in UTF-8: a UTF-8 file as it is; one in Windows-1252,
 * as spreadsheets write it on a French Windows, converted. Throw, in French, when the file
 * is a text in neither.
 */
export async function csvToSend(file: File): Promise<CsvToSend> {
  if (file.size > CSV_READ_LIMIT) return { file, converted: false };
  const bytes = new Uint8Array(await file.arrayBuffer());
  if (isUtf8(bytes)) return { file, converted: false };
  const text = decodeWindows1252(bytes);
  if (text === null) throw new Error(UNREADABLE_CSV);
  return { file: new File([text], file.name, { type: file.type || 'text/csv' }), converted: true };
}
