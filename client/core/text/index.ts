export { cutServiceText, SERVICE_TEXT_LIMIT } from './serviceText';
