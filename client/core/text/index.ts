export { cutServiceText, SERVICE_TEXT_LIMIT } from './serviceText';
export { MAX_JSON_DEPTH, nestedTooDeep, parseServiceJson, UNREADABLE_ANSWER } from './serviceJson';
