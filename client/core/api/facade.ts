import { apiRequest, apiUpload } from './request';

/**
 * The business API as modules use it. Paths are whole, query string included, and
 * appended to the API base URL. Each call returns the parsed answer (undefined for 204)
 * and throws ApiError for a refusal.
 */
export const api = {
  get: <T = unknown>(path: string) => apiRequest<T>(path, 'GET'),
  post: <T = unknown>(path: string, body: unknown) => apiRequest<T>(path, 'POST', body),
  put: <T = unknown>(path: string, body: unknown) => apiRequest<T>(path, 'PUT', body),
  patch: <T = unknown>(path: string, body: unknown) => apiRequest<T>(path, 'PATCH', body),
  del: <T = unknown>(path: string) => apiRequest<T>(path, 'DELETE'),
  upload: <T = unknown>(path: string, form: FormData) => apiUpload<T>(path, form),
};
