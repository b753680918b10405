const archiveNames = /\.(zip|rar|7z|tar|gz|tgz|bz2|tbz2?|xz|txz|zst|lz|lzma|cab|arj|ace|iso|jar|apk)$/i;
// Office documents are ZIP containers: their own names let them through the ZIP signature.
const officeNames = /\.(docx|xlsx|pptx|odt|ods|odp)$/i;

const startsWith = (head: Buffer, bytes: number[], at = 0) => head.length >= at + bytes.length && bytes.every((b, i) => head[at + i] === b);

const signatures: [number, number[]][] = [
  [0, [0x52, 0x61, 0x72, 0x21, 0x1a, 0x07]], // RAR
  [0, [0x37, 0x7a, 0xbc, 0xaf, 0x27, 0x1c]], // 7z
  [0, [0x1f, 0x8b]], // gzip
  [0, [0x42, 0x5a, 0x68]], // bzip2
  [0, [0xfd, 0x37, 0x7a, 0x58, 0x5a, 0x00]], // xz
  [0, [0x28, 0xb5, 0x2f, 0xfd]], // zstd
  [0, [0x4d, 0x53, 0x43, 0x46]], // cab
  [257, [0x75, 0x73, 0x74, 0x61, 0x72]], // tar ("ustar" in its header)
];
const zipSignatures: number[][] = [[0x50, 0x4b, 0x03, 0x04], [0x50, 0x4b, 0x05, 0x06], [0x50, 0x4b, 0x07, 0x08]];

/** Bytes of a file's start that `isArchive` looks at. */
export const archiveHeadBytes = 262;

/** Whether a file is an archive, by its name or by the signature at the start of its bytes. */
export function isArchive(name: string, head: Buffer): boolean {
  if (archiveNames.test(name)) return true;
  if (signatures.some(([at, s]) => startsWith(head, s, at))) return true;
  return zipSignatures.some((s) => startsWith(head, s)) && !officeNames.test(name);
}
