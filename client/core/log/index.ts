export { attachConsole, info, logStartup, LogLevel, warn } from './log';
