export { attachConsole, info, logStartup, LogLevel } from './log';
