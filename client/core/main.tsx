// Inter, variable weights, from the bundle: the same face on every platform.
import '@fontsource-variable/inter/wght.css';
import '../assets/style.css';
import { exposeQueueToAutomation } from './queue';
import { boot } from './shell/boot';
import { installedModules } from './shell/installedModules';

exposeQueueToAutomation();
boot(installedModules());
