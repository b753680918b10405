import { describe, expect, it } from 'vitest';
import { fileNameParts, lotParts } from './cutPoint';

describe('where a cut text keeps its distinguishing part', () => {
  it.each([
    ['Bât. A – Apt 404', 'Bât. A – ', 'Apt 404'],
    ['Bât. C – Apt 1012', 'Bât. C – ', 'Apt 1012'],
    ['Résidence Les Pins – Bât. B – Apt 3', 'Résidence Les Pins – Bât. B – ', 'Apt 3'],
    ['Les Pins, lot 12', 'Les Pins, ', 'lot 12'],
    ['A - 12', 'A - ', '12'],
    ['Lot 12', 'Lot ', '12'],
    ['A404', 'A404', ''],
    ['', '', ''],
  ])('lot %j', (ref, head, tail) => {
    expect(lotParts(ref)).toEqual({ head, tail });
  });

  it.each([
    ['courrier-signe-12.pdf', 'courrier-signe', '-12.pdf'],
    ['IMG_2025_0042.jpg', 'IMG_2025', '_0042.jpg'],
    ['facture entretien ascenseur.pdf', 'facture entretien ascenseur', '.pdf'],
    ['releve 2025-03.csv', 'releve 2025', '-03.csv'],
    ['scan_12345678.png', 'scan', '_12345678.png'],
    ['scan_123456789.png', 'scan_123456789', '.png'],
    ['rapport.pdf', 'rapport', '.pdf'],
    ['archive.tar.gz', 'archive', '.tar.gz'],
    ['-.pdf', '-', '.pdf'],
    ['.bashrc', '.bashrc', ''],
    ['LISEZMOI', 'LISEZMOI', ''],
    ['notes-', 'notes-', ''],
  ])('file name %j', (name, head, tail) => {
    expect(fileNameParts(name)).toEqual({ head, tail });
  });
});
