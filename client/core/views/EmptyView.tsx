import './views.css';

export interface EmptyViewProps {
  text: string;
  hint?: string;
}

/** What a list shows when it has nothing in it, centred in its container. */
export function EmptyView({ text, hint }: EmptyViewProps) {
  return (
    <div className="centred-view">
      <p className="centred-view-text">{text}</p>
      {hint !== undefined && <p className="centred-view-hint">{hint}</p>}
    </div>
  );
}
