export { valueStore, type ValueStore } from './valueStore';
