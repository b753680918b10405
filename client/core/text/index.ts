export { cutServiceText, SERVICE_TEXT_LIMIT } from './serviceText';
export { nestedTooDeep, parseServiceJson, UNREADABLE_ANSWER } from './serviceJson';
export { frenchDate, isoInstant } from './frenchDate';
export { fileNameParts, lotParts, type CutParts } from './cutPoint';
export { failureText, GENERAL_FAILURE, readsEnglish, readsFrench, UNREACHABLE } from './failureText';
export { counted, frenchPlural } from './counted';
export { named } from './named';
export { compareNames, sortedByName } from './naturalOrder';
