export { checkForUpdate } from './update';
