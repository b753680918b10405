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
