import { cutServiceText } from '../text';

/** A login the identity server refused; its message, cut when long, is shown to the user. */
export class AuthError extends Error {
  override readonly name = 'AuthError';

  constructor(message: string) {
    super(cutServiceText(message));
  }
}
