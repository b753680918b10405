import { useEffect, useRef, useState, type KeyboardEvent, type ReactNode } from 'react';
import { focusableIn, tabTarget } from './focusTrap';
import './dialog.css';

export interface DialogProps {
  /** The box's own class: its size and layout. */
  className: string;
  /** The dialog's name for assistive technology, when no heading names it. */
  label?: string;
  /** The id of the heading that names the dialog. */
  labelledBy?: string;
  /** Escape, and a click on the backdrop while nothing was typed. */
  onClose: () => void;
  /** Whether a click on the backdrop closes a dialog in which nothing was typed; true by default. */
  closeOnBackdrop?: boolean;
  /**
   * Whether what is typed in the dialog is work a click on the backdrop must not throw
   * away; true by default. A search box says false: the backdrop closes it whatever was typed.
   */
  holdsWork?: boolean;
  /** The backdrop's own class, beside `dialog-backdrop`: where the box stands and above what. */
  backdropClassName?: string;
  children: ReactNode;
}

// The dialogs open, the latest last: only the latest keeps the focus inside it, so that a
// dialog opened over another (the palette over a form) is not fought over.
const openBoxes: HTMLElement[] = [];

/** The attribute that marks a dialog's submit button: Enter in one of its fields presses it. */
export const DIALOG_SUBMIT = 'data-dialog-submit';

// Enter in a one-line field submits; in a text area it starts a new line, and Ctrl+Enter
// submits. On a button Enter presses that button, as always.
function submitsOnEnter(event: KeyboardEvent): boolean {
  if (event.key !== 'Enter' || event.shiftKey || event.altKey || event.nativeEvent.isComposing) return false;
  const target = event.target;
  if (target instanceof HTMLTextAreaElement) return event.ctrlKey;
  return target instanceof HTMLInputElement || target instanceof HTMLSelectElement;
}

/**
 * A modal box centred over a dimmed backdrop. It takes the focus when it opens (its
 * field with `autoFocus`, else its first control), keeps Tab inside, closes on Escape,
 * presses its `data-dialog-submit` button on Enter (a disabled one does nothing), and
 * gives the focus back to what had it when it opened. A click on the backdrop never
 * throws away typed work: unless `holdsWork` is false, it closes the dialog only while
 * nothing was typed in it. Of dialogs open together, the latest keeps the focus.
 */
export function Dialog({
  className,
  label,
  labelledBy,
  onClose,
  closeOnBackdrop = true,
  holdsWork = true,
  backdropClassName,
  children,
}: DialogProps) {
  const box = useRef<HTMLDivElement>(null);
  // Read while drawing the dialog for the first time: its fields take the focus as they mount.
  const [opener] = useState(() => document.activeElement);
  const typed = useRef(false);

  useEffect(() => {
    const element = box.current;
    if (element === null) return;
    const focusFirst = () => (focusableIn(element)[0] ?? element).focus();
    openBoxes.push(element);
    if (!element.contains(document.activeElement)) focusFirst();
    // Whatever takes the focus from outside (a click through, a script) gives it back.
    const keepInside = (event: FocusEvent) => {
      if (openBoxes.at(-1) === element && event.target instanceof Node && !element.contains(event.target)) focusFirst();
    };
    document.addEventListener('focusin', keepInside);
    return () => {
      document.removeEventListener('focusin', keepInside);
      openBoxes.splice(openBoxes.indexOf(element), 1);
      const now = document.activeElement;
      const focusLeftWithDialog = now === null || now === document.body || element.contains(now);
      if (focusLeftWithDialog && opener instanceof HTMLElement && opener.isConnected) opener.focus();
    };
  }, [opener]);

  const onKeyDown = (event: KeyboardEvent<HTMLDivElement>) => {
    const element = box.current;
    if (element === null) return;
    if (event.key === 'Escape') {
      event.preventDefault();
      event.stopPropagation();
      onClose();
    } else if (event.key === 'Tab') {
      event.preventDefault();
      (tabTarget(focusableIn(element), document.activeElement as HTMLElement | null, event.shiftKey) ?? element).focus();
    } else if (submitsOnEnter(event)) {
      const submit = element.querySelector<HTMLButtonElement>(`[${DIALOG_SUBMIT}]`);
      if (submit === null) return;
      event.preventDefault();
      submit.click();
    }
  };

  return (
    <div
      className={backdropClassName === undefined ? 'dialog-backdrop' : `dialog-backdrop ${backdropClassName}`}
      // A press on the backdrop leaves the focus where it is, inside the dialog.
      onMouseDown={(event) => {
        if (event.target === event.currentTarget) event.preventDefault();
      }}
      onClick={(event) => {
        if (event.target === event.currentTarget && closeOnBackdrop && !(holdsWork && typed.current)) onClose();
      }}
    >
      <div
        ref={box}
        className={`dialog-box ${className}`}
        role="dialog"
        aria-modal="true"
        aria-label={label}
        aria-labelledby={labelledBy}
        tabIndex={-1}
        onKeyDown={onKeyDown}
        onChange={() => {
          typed.current = true;
        }}
      >
        {children}
      </div>
    </div>
  );
}
