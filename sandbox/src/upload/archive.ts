const archiveNames = /\.(zip|rar|7z|tar|gz|tgz)$/i;
// Office documents are ZIP containers: their own names let them through the ZIP signature.
const officeNames = /\.(docx|xlsx|pptx|odt|ods|odp)$/i;

const startsWith = (head: Buffer, bytes: number[], at = 0) => head.length >= at + bytes.length && bytes.every((b, i) => head[at + i] === b);

const signatures: number[][] = [
  [0x52, 0x61, 0x72, 0x21, 0x1a, 0x07], // RAR
  [0x37, 0x7a, 0xbc, 0xaf, 0x27, 0x1c], // 7z
  [0x1f, 0x8b], // gzip
];
const zipSignatures: number[][] = [[0x50, 0x4b, 0x03, 0x04], [0x50, 0x4b, 0x05, 0x06], [0x50, 0x4b, 0x07, 0x08]];
const ustar = [0x75, 0x73, 0x74, 0x61, 0x72]; // "ustar" at offset 257 of a tar header

/** Bytes of a file's start that `isArchive` looks at. */
export const archiveHeadBytes = 262;

/** Whether a file is an archive, by its name or by the signature at the start of its bytes. */
export function isArchive(name: string, head: Buffer): boolean {
  if (archiveNames.test(name)) return true;
  if (signatures.some((s) => startsWith(head, s)) || startsWith(head, ustar, 257)) return true;
  return zipSignatures.some((s) => startsWith(head, s)) && !officeNames.test(name);
}
