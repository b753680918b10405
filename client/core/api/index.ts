export { api } from './facade';
export { readAnswerJson } from './answerBody';
export { ApiError } from './error';
export { hostRequest, type HostRequest } from './hostRequest';
export { CALL_LIMITS, type CallKind, type TimeLimits } from './timeLimits';
export { currentBearer, currentBearerToken, onTokenRefused, SessionEnded, setBearerToken, type Bearer } from './token';
export { resetTenantName, tenantName } from './tenant';
