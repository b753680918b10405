/** A login the identity server refused; its message is shown to the user. */
export class AuthError extends Error {
  override readonly name = 'AuthError';
}
