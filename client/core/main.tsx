// Inter from the bundle, the same face on every platform: the weights the style sheets use,
// as static files, which print to PDF as real text.
import '@fontsource/inter/400.css';
import '@fontsource/inter/600.css';
import '@fontsource/inter/700.css';
import '../assets/style.css';
import { exposeQueueToAutomation } from './queue';
import { boot } from './shell/boot';
import { installedModules } from './shell/installedModules';

exposeQueueToAutomation();
boot(installedModules());
