import { describe, expect, it, vi } from 'vitest';
import { CSV_READ_LIMIT, csvToSend } from './csvText';

describe('the CSV file as sent', () => {
  it('leaves a file beyond the reading limit unread, as chosen, for the service to answer', async () => {
    const huge = new File(['x'], 'enorme.csv');
    Object.defineProperty(huge, 'size', { value: CSV_READ_LIMIT + 1 });
    const read = vi.spyOn(huge, 'arrayBuffer');
    expect(await csvToSend(huge)).toEqual({ file: huge, converted: false });
    expect(read).not.toHaveBeenCalled();
  });

  it('keeps a UTF-8 file with its byte-order mark as it is', async () => {
    const file = new File(['\ufeffnom;société\n'], 'bom.csv');
    expect(await csvToSend(file)).toEqual({ file, converted: false });
  });
});
