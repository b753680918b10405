import { useEffect, useId, useRef, useState, type KeyboardEvent, type MouseEvent } from 'react';
import { useFirstSync } from '../sync';
import { arrivingHint, DATA_ARRIVING, Dialog, Icon } from '../views';
import { markMatches } from './rank';
import { queryWords } from './fold';
import { recentSearches, rememberSearch } from './recent';
import { paletteSources, searchPalette, type PaletteGroup, type RankedHit } from './sources';
import './palette.css';

interface Shown {
  /** The search text these groups answer. */
  query: string;
  groups: PaletteGroup[];
}

function Marked({ text, words }: { text: string; words: readonly string[] }) {
  return (
    <>
      {markMatches(text, words).map((part, index) => (part.marked ? <mark key={index}>{part.text}</mark> : <span key={index}>{part.text}</span>))}
    </>
  );
}

// The keys act from the field alone: a press elsewhere in the palette (a result, its notes)
// leaves the focus and the caret there, so that typing and the arrows go on.
const keepFieldFocused = (event: MouseEvent) => {
  if (!(event.target instanceof HTMLInputElement)) event.preventDefault();
};

/**
 * The search palette (Ctrl+K): modules and their entries, what the replica holds and what
 * the views have listed, found as the user types. Arrows move, Enter opens, Escape closes;
 * with nothing typed, the user's last searches come first.
 */
export function Palette({ userId, onClose }: { userId: string; onClose: () => void }) {
  const [query, setQuery] = useState('');
  const [shown, setShown] = useState<Shown>({ query: '', groups: [] });
  const [active, setActive] = useState(0);
  const [recent] = useState(() => recentSearches(userId));
  const ids = useId();
  const latest = useRef(0);
  const list = useRef<HTMLDivElement>(null);

  // Each text is searched as soon as it is typed, before the field is drawn again; only the
  // latest text's answer is shown, and none once the palette has closed.
  const search = (text: string) => {
    setQuery(text);
    const ticket = ++latest.current;
    void searchPalette(text).then((groups) => {
      if (ticket !== latest.current) return;
      setShown({ query: text, groups });
      setActive(0);
    });
  };
  useEffect(() => {
    const own = latest;
    return () => void own.current++;
  }, []);

  const typed = query.trim() !== '';
  const hits: RankedHit[] = typed ? shown.groups.flatMap((group) => group.hits) : [];
  const options = typed ? hits.length : recent.length;
  const optionId = (index: number) => `${ids}-option-${index}`;

  // The chosen result stays in sight as the arrows move. Only then: scrolling it into view
  // lays the page out at once, which would cost every key typed the layout of the view
  // behind (and not every engine that runs the client's tests lays pages out).
  const moved = useRef(false);
  useEffect(() => {
    if (!moved.current) return;
    moved.current = false;
    const option = list.current?.querySelector(`[id="${optionId(active)}"]`);
    if (option && typeof option.scrollIntoView === 'function') option.scrollIntoView({ block: 'nearest' });
  });

  const choose = (index: number) => {
    if (!typed) {
      const again = recent[index];
      if (again !== undefined) search(again);
      return;
    }
    const hit = hits[index];
    if (hit === undefined) return;
    rememberSearch(userId, query);
    onClose();
    hit.open();
  };

  const onKey = (event: KeyboardEvent) => {
    switch (event.key) {
      case 'ArrowDown':
        moved.current = true;
        setActive((at) => (options === 0 ? 0 : (at + 1) % options));
        break;
      case 'ArrowUp':
        moved.current = true;
        setActive((at) => (options === 0 ? 0 : (at - 1 + options) % options));
        break;
      case 'Home':
      case 'End':
        if (typed) return; // the caret moves in the field
        moved.current = true;
        setActive(event.key === 'Home' ? 0 : Math.max(0, options - 1));
        break;
      case 'Enter':
        choose(active);
        break;
      default:
        // Escape closes and Tab stays on the field (its only stop), as in any dialog.
        return;
    }
    event.preventDefault();
    event.stopPropagation();
  };

  // Before the replica's first synchronisation, a group of the replica without hits is "not yet", not "nothing".
  const arriving = arrivingHint(useFirstSync());
  const waiting =
    typed && arriving !== null ? paletteSources().filter((source) => source.fromReplica && !shown.groups.some((group) => group.source === source)) : [];
  const words = queryWords(shown.query);
  let position = -1;
  return (
    // What is typed is a search, not work to keep: the backdrop closes the palette whatever the field holds.
    <Dialog className="palette" backdropClassName="palette-backdrop" label="Recherche" onClose={onClose} holdsWork={false}>
      <div className="palette-field" onMouseDown={keepFieldFocused}>
        <Icon name="search" size={16} />
        <input
          autoFocus
          type="text"
          role="combobox"
          aria-expanded={options > 0}
          aria-controls={`${ids}-list`}
          aria-activedescendant={options > 0 ? optionId(active) : undefined}
          aria-autocomplete="list"
          placeholder="Rechercher un bail, un message, un contact, un module…"
          spellCheck={false}
          autoComplete="off"
          maxLength={200}
          value={query}
          onChange={(event) => search(event.target.value)}
          onKeyDown={onKey}
        />
        <kbd className="palette-key">Échap</kbd>
      </div>
      {/* A list box only while it holds options: its notes are plain text of the dialog. */}
      <div
        className="palette-results"
        id={`${ids}-list`}
        role={options > 0 ? 'listbox' : undefined}
        aria-label={options > 0 ? 'Résultats' : undefined}
        ref={list}
        data-query={typed ? shown.query : ''}
        onMouseDown={keepFieldFocused}
      >
        {!typed &&
          (recent.length > 0 ? (
            <section className="palette-group" role="group" aria-label="Recherches récentes">
              <h3 className="palette-group-title">Recherches récentes</h3>
              {recent.map((text, index) => (
                <div
                  key={text}
                  id={optionId(index)}
                  role="option"
                  aria-selected={index === active}
                  className="palette-hit"
                  onMouseMove={() => setActive(index)}
                  onClick={() => choose(index)}
                >
                  <Icon name="history" size={14} />
                  <span className="palette-hit-title">{text}</span>
                </div>
              ))}
            </section>
          ) : (
            <p className="palette-note">Tapez pour chercher parmi les modules, le flux, les baux, les incidents, les contacts et les résidences.</p>
          ))}
        {typed && shown.query === query && hits.length === 0 && waiting.length === 0 && <p className="palette-note">Aucun résultat pour « {query.trim()} »</p>}
        {typed &&
          shown.groups.map((group) => (
            <section key={group.source.kind} className="palette-group" role="group" aria-label={group.source.label}>
              <h3 className="palette-group-title">{group.source.label}</h3>
              {group.hits.map((hit) => {
                const index = ++position;
                return (
                  <div
                    key={hit.id}
                    id={optionId(index)}
                    role="option"
                    aria-selected={index === active}
                    className="palette-hit"
                    data-kind={group.source.kind}
                    data-hit={hit.id}
                    onMouseMove={() => setActive(index)}
                    onClick={() => choose(index)}
                  >
                    <Icon name={group.source.icon} size={14} />
                    <span className="palette-hit-title">
                      <Marked text={hit.title} words={words} />
                    </span>
                    {hit.detail !== undefined && hit.detail !== '' && (
                      <span className="palette-hit-detail">
                        <Marked text={hit.detail} words={words} />
                      </span>
                    )}
                  </div>
                );
              })}
            </section>
          ))}
        {waiting.map((source) => (
          <section key={source.kind} className="palette-group" role="group" aria-label={source.label} data-arriving={source.kind}>
            <h3 className="palette-group-title">{source.label}</h3>
            <p className="palette-note">
              {DATA_ARRIVING} {arriving}
            </p>
          </section>
        ))}
      </div>
      <footer className="palette-help" onMouseDown={keepFieldFocused}>
        <span>↑↓ pour choisir</span>
        <span>Entrée pour ouvrir</span>
        <span>Échap pour fermer</span>
      </footer>
    </Dialog>
  );
}
