import { apiRequest, apiUpload, type RequestOptions, type UploadOptions } from './request';

/**
 * The business API as modules use it. Paths are whole, query string included, and
 * appended to the API base URL. Each call returns the parsed answer (undefined for 204)
 * and throws ApiError for a refusal. Writes take request options (an idempotency key);
 * an upload can follow its progress.
 */
export const api = {
  get: <T = unknown>(path: string) => apiRequest<T>(path, 'GET'),
  post: <T = unknown>(path: string, body: unknown, options?: RequestOptions) => apiRequest<T>(path, 'POST', body, options),
  put: <T = unknown>(path: string, body: unknown, options?: RequestOptions) => apiRequest<T>(path, 'PUT', body, options),
  patch: <T = unknown>(path: string, body: unknown, options?: RequestOptions) => apiRequest<T>(path, 'PATCH', body, options),
  del: <T = unknown>(path: string, options?: RequestOptions) => apiRequest<T>(path, 'DELETE', undefined, options),
  upload: <T = unknown>(path: string, form: FormData, options?: UploadOptions) => apiUpload<T>(path, form, options),
};
