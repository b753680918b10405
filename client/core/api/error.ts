import { cutServiceText } from '../text';

/**
 * A business-API answer outside 200-299; `status` is its HTTP status code. The service's
 * message is kept cut to a few hundred characters: it is shown and stored as it is.
 */
export class ApiError extends Error {
  override readonly name = 'ApiError';
  readonly status: number;

  constructor(status: number, message: string) {
    super(cutServiceText(message));
    this.status = status;
  }
}
