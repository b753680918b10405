import { act, fireEvent, render, screen } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';

const signIn = vi.fn<(email: string, password: string) => Promise<void>>();
vi.mock('./lifecycle', () => ({ signIn: (email: string, password: string) => signIn(email, password) }));

const { LoginView } = await import('./LoginView');

beforeEach(() => {
  signIn.mockReset();
});

const email = () => screen.getByLabelText('Adresse e-mail') as HTMLInputElement;
const password = () => screen.getByLabelText('Mot de passe') as HTMLInputElement;
const submit = () => screen.getByRole('button') as HTMLButtonElement;

function fill(mail: string, secret: string) {
  fireEvent.change(email(), { target: { value: mail } });
  fireEvent.change(password(), { target: { value: secret } });
}

describe('login view', () => {
  it('focuses the e-mail field and masks the password', () => {
    render(<LoginView />);
    expect(document.activeElement).toBe(email());
    expect(email().type).toBe('email');
    expect(password().type).toBe('password');
    expect(screen.getByText('TAVRIN')).toBeTruthy();
  });

  it.each([
    ['', '', true],
    ['a@b.c', '', true],
    ['', 'pw', true],
    // The e-mail input itself drops surrounding blanks; the password keeps them.
    [' a ', ' ', false],
    ['a@b.c', 'pw', false],
  ])('e-mail %j and password %j: disabled %s', (mail, secret, disabled) => {
    render(<LoginView />);
    fill(mail, secret);
    expect(submit().disabled).toBe(disabled);
  });

  it('is busy while signing in, then shows the failure and keeps the fields', async () => {
    let fail: (reason: unknown) => void = () => undefined;
    signIn.mockImplementation(() => new Promise((_, reject) => (fail = reject)));
    render(<LoginView />);
    fill('claire@martin.test', 'secret');
    fireEvent.submit(submit().form!);
    expect(signIn).toHaveBeenCalledWith('claire@martin.test', 'secret');
    expect(submit().textContent).toBe('Connexion…');
    expect(submit().disabled).toBe(true);
    await act(async () => fail(Object.assign(new Error('Connexion refusée (400)'), { name: 'AuthError' })));
    expect(screen.getByRole('alert').textContent).toBe('Connexion refusée (400)');
    expect(submit().textContent).toBe('Se connecter');
    expect([email().value, password().value]).toEqual(['claire@martin.test', 'secret']);

    // A new attempt clears the line first; the engine's English text is said in French.
    signIn.mockImplementation(() => new Promise((_, reject) => (fail = reject)));
    fireEvent.click(submit());
    expect(signIn).toHaveBeenCalledTimes(2);
    expect(screen.queryByRole('alert')).toBeNull();
    await act(async () => fail(new TypeError('Load failed')));
    expect(screen.getByRole('alert').textContent).toBe('Le service n’a pas pu être joint : vérifiez la connexion, puis réessayez');
  });

  it('shows a few hundred characters of a long failure', async () => {
    signIn.mockRejectedValue(new Error('é'.repeat(4_000_000)));
    render(<LoginView />);
    fill('claire@martin.test', 'secret');
    await act(async () => fireEvent.submit(submit().form!));
    expect(screen.getByRole('alert').textContent).toBe(`${'é'.repeat(300)}…`);
  });
});
