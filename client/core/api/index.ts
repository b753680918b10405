export { api } from './facade';
export { ApiError } from './error';
export { hostFetch } from './hostFetch';
export { currentBearerToken, setBearerToken } from './token';
export { resetTenantName, tenantName } from './tenant';
