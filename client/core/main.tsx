import '../assets/style.css';
import { exposeQueueToAutomation } from './queue';
import { logStartup } from './log';
import { boot } from './shell/boot';

exposeQueueToAutomation();
// Not awaited: the log is the host's business, start-up does not wait for it.
logStartup().catch((error: unknown) => console.error('[tavrin] host log unavailable:', error));
boot();
