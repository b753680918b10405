import { describe, expect, it } from 'vitest';
import { encodeForm } from './formBody';

describe('encodeForm', () => {
  it('encodes fields and files in order, read back by a standard multipart reader', async () => {
    const form = new FormData();
    form.append('kind', 'leases');
    form.append('files', new File(['%PDF é'], 'état 1.pdf', { type: 'application/pdf' }));
    form.append('files', new Blob([Uint8Array.of(0, 255, 13, 10)]), 'b.bin');
    const { bytes, contentType } = await encodeForm(form);
    expect(contentType).toMatch(/^multipart\/form-data; boundary=----TavrinForm[0-9a-f]{32}$/);

    const back = await new Response(bytes.slice().buffer, { headers: { 'content-type': contentType } }).formData();
    expect(back.get('kind')).toBe('leases');
    const [pdf, bin] = back.getAll('files') as File[];
    expect([pdf!.name, pdf!.type, await pdf!.text()]).toEqual(['état 1.pdf', 'application/pdf', '%PDF é']);
    expect([bin!.name, bin!.type, [...new Uint8Array(await bin!.arrayBuffer())]]).toEqual(['b.bin', 'application/octet-stream', [0, 255, 13, 10]]);
  });

  it('draws a new boundary for each form', async () => {
    const form = new FormData();
    form.append('a', 'b');
    expect((await encodeForm(form)).contentType).not.toBe((await encodeForm(form)).contentType);
  });
});

describe('encodeForm reading files', () => {
  it('puts a file larger than one piece in place, telling the bytes read up to the whole body', async () => {
    const big = new Uint8Array(9 * 1024 * 1024 + 5).map((_, i) => (i * 7) % 251);
    const form = new FormData();
    form.append('file', new File([big], 'plan.pdf'));
    const told: [number, number][] = [];
    const { bytes } = await encodeForm(form, (done, total) => told.push([done, total]));
    const start = new TextDecoder().decode(bytes.subarray(0, 400)).indexOf('\r\n\r\n') + 4;
    const placed = bytes.subarray(start, start + big.length);
    expect(placed.every((byte, i) => byte === big[i])).toBe(true);
    expect(told.every(([, total]) => total === bytes.length)).toBe(true);
    const done = told.map(([count]) => count);
    expect(done).toEqual([...done].sort((a, b) => a - b));
    expect(done.at(-1)).toBe(bytes.length);
  });

  it('refuses a file whose bytes are fewer than its size said', async () => {
    const shrunk = new File(['abc'], 'a.txt');
    Object.defineProperty(shrunk, 'size', { value: 10 });
    const form = new FormData();
    form.append('file', shrunk);
    await expect(encodeForm(form)).rejects.toThrow('the file changed while it was read');
  });
});
