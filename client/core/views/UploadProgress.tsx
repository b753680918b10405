/** Whole percents reached, never rounded up: 99.6 % of the bytes is not yet 100 %. */
export const reachedPercent = (fraction: number) => Math.floor(Math.min(1, Math.max(0, fraction)) * 100);

/** How far an upload has gone: a thin bar and its percentage ("42 %", a no-break space before the sign). */
export function UploadProgress({ fraction }: { fraction: number }) {
  const reached = reachedPercent(fraction);
  return (
    <span className="upload-progress" role="progressbar" aria-label="Progression de l’envoi" aria-valuemin={0} aria-valuemax={100} aria-valuenow={reached}>
      <span className="upload-progress-track">
        <span className="upload-progress-fill" style={{ width: `${reached}%` }} />
      </span>
      <span className="upload-progress-text">{`${reached}\u00a0%`}</span>
    </span>
  );
}
