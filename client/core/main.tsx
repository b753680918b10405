import '../assets/style.css';
import { exposeQueueToAutomation } from './queue';
import { boot } from './shell/boot';
import { installedModules } from './shell/installedModules';

exposeQueueToAutomation();
boot(installedModules());
