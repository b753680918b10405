export { currentPath, navigate, pathFromHash, subscribePath } from './location';
