// The start page's first script (see startPage.ts); the page names the client's script in
// its data-entry attribute.
import { startPage } from './startPage';

startPage(document.currentScript?.dataset.entry);
