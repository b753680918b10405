import './titlebar.css';
import { WindowControls } from './WindowControls';

/**
 * The title bar shown before sign-in. The drag region stops where the window controls
 * begin, so pressing a control never starts a window drag.
 */
export function PlainTitleBar() {
  return (
    <header className="titlebar">
      <div className="titlebar-drag" data-tavrin-drag-region="">
        <span className="titlebar-product">TAVRIN</span>
      </div>
      <WindowControls />
    </header>
  );
}
