import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { UpdateType } from '@powersync/web';
import { headerValues, removeFakeBridge, type FakeAnswer, type SentRequest } from '../../testing/fakeBridge';
import * as fakeDatabaseModule from '../../testing/fakeDatabase';
import type { FakeDatabase } from '../../testing/fakeDatabase';
import { installFakeHost, requestLines, type FakeHostOptions } from '../../testing/fakeHost';
import { kratosUrl } from '../config';

vi.mock('../replica/powersync', async () => {
  const { FakeDatabase } = await import('../../testing/fakeDatabase');
  return { createPowerSyncDatabase: vi.fn((options) => new FakeDatabase(options)) };
});

let session: typeof import('./index');
let replica: typeof import('../replica');
let api: typeof import('../api');
beforeEach(async () => {
  vi.resetModules();
  localStorage.clear();
  session = await import('./index');
  replica = await import('../replica');
  api = await import('../api');
});
afterEach(removeFakeBridge);

const json = (value: unknown, status = 200): FakeAnswer => ({ status, body: [JSON.stringify(value)] });
const kratosSession = (email = 'claire@martin.test') => ({
  id: 's-1',
  expires_at: '2030-01-01T00:00:00Z',
  identity: { id: 'u-1', traits: { email }, metadata_public: { tenant_id: 't-1', roles: ['admin'] } },
});
const record = { userId: 'u-1', tenantId: 't-1', email: 'claire@martin.test', roles: ['admin'], expiresAt: '2030-01-01T00:00:00Z' };

function host(routes: FakeHostOptions['routes'] = {}, failing: FakeHostOptions['failing'] = {}) {
  return installFakeHost({
    routes: {
      'GET /self-service/login/api': json({ id: 'flow-1' }),
      'POST /self-service/login?flow=flow-1': json({ session_token: 'tok-1', session: kratosSession() }),
      'GET /sessions/whoami': json(kratosSession()),
      'DELETE /self-service/logout/api': { status: 204 },
      'GET /api/v1/sync/db-key': json({ key: 'k-1' }),
      ...routes,
    },
    failing,
  });
}

const db = () => replica.getDb() as FakeDatabase;
const state = () => session.currentSessionState().status;
const settle = () => new Promise((done) => setTimeout(done, 0));

describe('sign-in refusals', () => {
  const refused = (status: number, body: string): FakeAnswer => ({ status, body: [body] });
  it.each([
    ['flow cannot start', { 'GET /self-service/login/api': refused(503, '') }, 'Error', 'initialisation du flux de connexion: 503'],
    [
      'two flow messages',
      {
        'POST /self-service/login?flow=flow-1': json({ ui: { messages: [{ text: 'Identifiants refusés' }, { text: '' }, { text: 'Réessayez' }], nodes: [{ messages: [{ text: 'field' }] }] } }, 400),
      },
      'AuthError',
      'Identifiants refusés, Réessayez',
    ],
    [
      'the server’s messages in French by their ids, an unknown one in general terms, each once',
      {
        'POST /self-service/login?flow=flow-1': json({
          ui: {
            messages: [
              { id: 4000006, text: 'The provided credentials are invalid, check for spelling mistakes in your password or username, email address, or phone number.', type: 'error' },
              { id: 4010002, text: 'Could not find a strategy to log you in with. Did you fill out the form correctly?', type: 'error' },
              { id: 4999999, text: 'Something new went wrong.', type: 'error' },
              { id: 4999998, text: 'Another new thing.', type: 'error' },
            ],
          },
        }, 400),
      },
      'AuthError',
      'Identifiants incorrects : vérifiez l’adresse e-mail et le mot de passe, Aucune méthode de connexion ne correspond à cette demande : réessayez, Le serveur d’identité a refusé la connexion',
    ],
    ['empty body', { 'POST /self-service/login?flow=flow-1': refused(400, '') }, 'AuthError', 'Connexion refusée (400)'],
    ['body not JSON', { 'POST /self-service/login?flow=flow-1': refused(400, '<html>') }, 'AuthError', 'Connexion refusée (400)'],
    ['error envelope', { 'POST /self-service/login?flow=flow-1': json({ error: { code: 404, message: 'Unable to locate the resource' } }, 404) }, 'AuthError', 'Connexion refusée (404)'],
    ['an expired flow by its envelope’s id', { 'POST /self-service/login?flow=flow-1': json({ error: { id: 'self_service_flow_expired', code: 410, message: 'self-service flow expired' } }, 410) }, 'AuthError', 'Le formulaire de connexion a expiré : reconnectez-vous'],
    ['no session token', { 'POST /self-service/login?flow=flow-1': json({ session_token: '', session: kratosSession() }) }, 'AuthError', 'Kratos n’a pas renvoyé de session_token'],
  ])('%s', async (_, routes, name, message) => {
    const { store } = host(routes);
    session.restoreSession();
    await expect(session.signIn('claire@martin.test', 'pw')).rejects.toMatchObject({ name, message });
    expect(state()).toBe('anon');
    expect(replica.hasReplica()).toBe(false);
    expect(store.size).toBe(0);
  });

  it('raises a transport failure in French, the host’s text as its cause', async () => {
    const hostText = 'error sending request for url (http://127.0.0.1:8471/self-service/login/api)';
    host({
      'GET /self-service/login/api': () => {
        throw hostText;
      },
    });
    const failure: unknown = await session.signIn('a@b.c', 'pw').catch((error: unknown) => error);
    expect(failure).toMatchObject({ message: 'Le service n’a pas pu être joint : vérifiez la connexion, puis réessayez', cause: hostText });
  });
});

describe('sign-in', () => {
  it('sends what was typed, with an empty Origin on every identity call', async () => {
    const { requests } = host();
    await session.signIn(' Claire@Martin.test ', ' pw ');
    const identity = requests.filter((r) => r.url.startsWith(kratosUrl));
    expect(identity.map((r) => headerValues(r, 'origin'))).toEqual([[''], ['']]);
    expect(headerValues(identity[0]!, 'accept')).toEqual(['application/json']);
    expect(JSON.parse(new TextDecoder().decode(identity[1]!.data!))).toEqual({ method: 'password', identifier: ' Claire@Martin.test ', password: ' pw ' });
  });

  it('activates in order: token, key, replica, stored session, authed, then the first connect', async () => {
    const { calls, requests, store } = host();
    let seenAtConnect: unknown;
    const connected = vi.fn();
    session.subscribeSession(() => {
      if (state() === 'authed') {
        db().onConnect = async () => {
          seenAtConnect = { state: state(), stored: localStorage.getItem('tavrin.session') };
          connected();
        };
      }
    });
    await session.signIn('claire@martin.test', 'pw');
    expect(connected).toHaveBeenCalledOnce();
    expect(seenAtConnect).toEqual({ state: 'authed', stored: JSON.stringify(record) });
    const keyRequest = requests.find((r: SentRequest) => r.url.endsWith('/api/v1/sync/db-key'))!;
    expect(headerValues(keyRequest, 'authorization')).toEqual(['Bearer tok-1']);
    expect(calls.filter((c) => !c.cmd.startsWith('plugin:')).map((c) => `${c.cmd} ${String(c.args.keyId)}`)).toEqual([
      'load_db_key u-1',
      'store_db_key u-1',
      'store_db_key tavrin.session-token',
    ]);
    expect(store.get('tavrin.session-token')).toBe('tok-1');
    expect(db().options).toEqual({ dbFilename: 'tavrin-u-1.db', encryptionKey: 'k-1' });
    expect(session.currentSession()).toEqual({ ...record, token: 'tok-1' });
    expect(session.currentPublicSession()).toEqual({ status: 'authed', session: { userId: 'u-1', tenantId: 't-1', email: 'claire@martin.test', roles: ['admin'] } });
  });

  it('stays signed in when the first connect fails', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    host();
    session.subscribeSession(() => {
      if (state() === 'authed') db().onConnect = () => Promise.reject(new Error('connect refused'));
    });
    await session.signIn('claire@martin.test', 'pw');
    expect(state()).toBe('authed');
  });

  // With no usable keyring (locked, no login collection, prompt cancelled) the user could
  // not sign in at all, and read the platform's English text.
  it('signs in for this run when the credential store fails, remembering nothing and saying so', async () => {
    localStorage.setItem('tavrin.session', JSON.stringify({ ...record, userId: 'u-earlier' }));
    host({}, { store_db_key: { fails: 'Platform secure storage failure: Object does not exist at path “/org/freedesktop/secrets/collection/login”' } });
    await session.signIn('claire@martin.test', 'pw');
    expect(state()).toBe('authed');
    expect(replica.hasReplica()).toBe(true);
    expect(replica.currentUnremembered()).toBe(true);
    expect(localStorage.getItem('tavrin.session')).toBeNull();

    await session.signOut();
    expect(replica.currentUnremembered()).toBe(false);
  });
});

describe('restore', () => {
  const stored = (value: unknown) => localStorage.setItem('tavrin.session', typeof value === 'string' ? value : JSON.stringify(value));

  it.each([
    ['nothing stored', null],
    ['an unreadable record', '{"userId":'],
    ['a record without user', '{"email":"x"}'],
  ])('shows the login view for %s', async (_, value) => {
    const { requests } = host();
    if (value !== null) stored(value);
    expect(state()).toBe('loading');
    await session.restoreSession();
    expect(state()).toBe('anon');
    expect(localStorage.getItem('tavrin.session')).toBeNull();
    expect(requests).toEqual([]);
  });

  it('signs out when no token is held, counting from the stored key what waits in the replica', async () => {
    const { calls, store, requests } = host();
    store.set('u-1', 'k-1');
    stored(record);
    const { createPowerSyncDatabase } = await import('../replica/powersync');
    vi.mocked(createPowerSyncDatabase).mockImplementationOnce((options) => {
      const left = new fakeDatabaseModule.FakeDatabase(options);
      vi.spyOn(left, 'getAll').mockResolvedValue([{ n: 2 }] as never[]);
      return left;
    });
    await session.restoreSession();
    expect(state()).toBe('anon');
    expect(localStorage.getItem('tavrin.session')).toBeNull();
    expect(calls.map((c) => c.cmd)).toContain('delete_db_key');
    const left = vi.mocked(createPowerSyncDatabase).mock.results.at(-1)!.value as FakeDatabase;
    expect(left.options).toEqual({ dbFilename: 'tavrin-u-1.db', encryptionKey: 'k-1' });
    expect(left.events).toEqual(['close']);
    expect(replica.hasReplica()).toBe(false);
    expect(requests).toEqual([]);
    expect(session.currentWaitingWork()).toEqual([{ userId: 'u-1', email: 'claire@martin.test', count: 2 }]);
  });

  it('asks the store for the token and the key together, writes neither back, and shows the layout before the identity check', async () => {
    let atCheck: unknown;
    const { store, requests, calls } = host({
      'GET /sessions/whoami': (request) => {
        atCheck = { state: state(), connects: db().connects.length, auth: headerValues(request, 'authorization') };
        return json(kratosSession('claire.new@martin.test'));
      },
    });
    store.set('tavrin.session-token', 'tok-1');
    store.set('u-1', 'k-1');
    stored(record);
    // The store answers nothing until both reads are asked for: one read after the other never ends.
    const bridge = window.__TAVRIN__!;
    const answer = bridge.invoke.bind(bridge);
    const held: (() => void)[] = [];
    bridge.invoke = (cmd, args) =>
      cmd === 'load_db_key' ? new Promise((resolve) => held.push(() => resolve(answer(cmd, args)))) : answer(cmd, args);
    const restoring = session.restoreSession();
    await vi.waitFor(() => expect(held).toHaveLength(2));
    for (const release of held) release();
    await restoring;
    const credentialCalls = calls.filter((c) => c.cmd.endsWith('_db_key')).map((c) => `${c.cmd} ${String(c.args.keyId)}`);
    expect(credentialCalls.sort()).toEqual(['load_db_key tavrin.session-token', 'load_db_key u-1']);
    expect(atCheck).toEqual({ state: 'authed', connects: 1, auth: ['Bearer tok-1'] });
    expect(requestLines(requests)).toEqual(['GET /sessions/whoami']);
  });

  it('takes the identity check’s fresh record without opening, keying or connecting again', async () => {
    let atCheck: FakeDatabase | undefined;
    const { store, calls } = host({
      'GET /sessions/whoami': () => {
        atCheck = db();
        return json(kratosSession('claire.new@martin.test'));
      },
    });
    store.set('tavrin.session-token', 'tok-1');
    store.set('u-1', 'k-1');
    stored(record);
    await session.restoreSession();
    expect(session.currentSession()).toMatchObject({ email: 'claire.new@martin.test', token: 'tok-1' });
    expect(JSON.parse(localStorage.getItem('tavrin.session')!).email).toBe('claire.new@martin.test');
    expect(db()).toBe(atCheck);
    expect(db().connects).toHaveLength(1);
    expect(calls.filter((c) => c.cmd.endsWith('_db_key'))).toHaveLength(2);
  });

  it('changes nothing when the identity check says what is stored', async () => {
    const { store } = host();
    store.set('tavrin.session-token', 'tok-1');
    stored(record);
    const stateSet = vi.fn();
    const restoring = session.restoreSession();
    await vi.waitFor(() => expect(state()).toBe('authed'));
    session.subscribeSession(stateSet);
    const written = vi.spyOn(Storage.prototype, 'setItem');
    await restoring;
    expect(stateSet).not.toHaveBeenCalled();
    expect(written.mock.calls.filter(([key]) => key === 'tavrin.session')).toEqual([]);
  });

  it('signs out keeping the replica when the token turns out to be another user’s', async () => {
    let atCheck: FakeDatabase | undefined;
    const { store } = host({
      'GET /sessions/whoami': () => {
        atCheck = db();
        return json({ ...kratosSession(), identity: { ...kratosSession().identity, id: 'u-2' } });
      },
    });
    store.set('tavrin.session-token', 'tok-1');
    stored(record);
    await session.restoreSession();
    expect(state()).toBe('anon');
    expect(replica.hasReplica()).toBe(false);
    expect(atCheck!.events).toEqual(['connect', 'close']);
  });

  it('reads a record with missing or mistyped members as empty ones', async () => {
    const { store } = host({ 'GET /sessions/whoami': json({}, 500) });
    store.set('tavrin.session-token', 'tok-1');
    stored({ userId: 'u-1', roles: 'admin', email: 7 });
    await session.restoreSession();
    expect(session.currentPublicSession()).toEqual({ status: 'authed', session: { userId: 'u-1', tenantId: '', email: '', roles: [] } });
  });

  it('moves a token kept in an older record to the credential store', async () => {
    const { store } = host();
    stored({ ...record, token: 'tok-old' });
    await session.restoreSession();
    expect(store.get('tavrin.session-token')).toBe('tok-old');
    expect(localStorage.getItem('tavrin.session')).toBe(JSON.stringify(record));
  });

  it.each([401, 403])('signs out keeping the unsent work when the identity check answers %i, and the same user sends it', async (status) => {
    const { store, requests } = host({ 'GET /sessions/whoami': json({ error: { code: status } }, status) });
    store.set('tavrin.session-token', 'tok-1');
    stored(record);
    const { createPowerSyncDatabase } = await import('../replica/powersync');
    vi.mocked(createPowerSyncDatabase).mockImplementationOnce((options) => {
      const { FakeDatabase } = fakeDatabaseModule;
      const left = new FakeDatabase(options);
      // The unsent work counted in it; the opening's own checks read it as they are.
      const read = left.getAll.bind(left);
      vi.spyOn(left, 'getAll').mockImplementation(((sql: string) =>
        /count\(/i.test(sql) ? Promise.resolve([{ n: 3 }]) : read(sql)) as typeof left.getAll);
      return left;
    });
    await session.restoreSession();
    const left = vi.mocked(createPowerSyncDatabase).mock.results.at(-1)!.value as FakeDatabase;
    expect(state()).toBe('anon');
    expect(store.has('tavrin.session-token')).toBe(false);
    // Closed as it is: no clearing, and no revoking of a token the server refused anyway.
    expect(left.events).toEqual(['connect', 'close']);
    expect(requestLines(requests)).not.toContain('DELETE /self-service/logout/api');
    expect(session.currentWaitingWork()).toEqual([{ userId: 'u-1', email: 'claire@martin.test', count: 3 }]);

    await session.signIn('claire@martin.test', 'pw');
    expect(db().options.dbFilename).toBe(left.options.dbFilename);
    expect(session.currentWaitingWork()).toEqual([]);
    expect(localStorage.getItem('tavrin.waiting')).toBeNull();
  });

  it.each([
    ['unreachable', () => { throw 'error sending request'; }],
    ['failing', () => json({}, 500)],
  ])('keeps the stored session when the identity server is %s', async (_, answer) => {
    const { store } = host({ 'GET /sessions/whoami': answer as () => FakeAnswer });
    store.set('tavrin.session-token', 'tok-1');
    stored(record);
    await session.restoreSession();
    expect(session.currentSession()).toEqual({ ...record, token: 'tok-1' });
  });

  it('does not sign back in when the check answers after a sign-out', async () => {
    let answerCheck: (answer: FakeAnswer) => void = () => undefined;
    const { store } = host();
    const bridge = window.__TAVRIN__!;
    const original = bridge.invoke.bind(bridge);
    bridge.invoke = (cmd, args) => {
      const url = (args?.clientConfig as { url?: string } | undefined)?.url ?? '';
      if (cmd === 'plugin:http|fetch' && url.endsWith('/sessions/whoami')) {
        return new Promise((resolve) => (answerCheck = () => resolve(original(cmd, args))));
      }
      return original(cmd, args);
    };
    store.set('tavrin.session-token', 'tok-1');
    stored(record);
    const restoring = session.restoreSession();
    await vi.waitFor(() => expect(state()).toBe('authed'));
    await settle();
    await session.signOut();
    answerCheck(json(kratosSession()));
    await restoring;
    expect(state()).toBe('anon');
    expect(replica.hasReplica()).toBe(false);
  });
});

describe('sign-out', () => {
  it('shows the login view before the replica is cleared, then logs out; the key stays', async () => {
    const { store, requests } = host();
    await session.signIn('claire@martin.test', 'pw');
    const signedIn = db();
    let finishClear: () => void = () => undefined;
    signedIn.onClear = () => new Promise((done) => (finishClear = done));
    const signingOut = session.signOut();
    await vi.waitFor(() => expect(signedIn.events).toContain('disconnectAndClear'));
    expect(state()).toBe('anon');
    expect(localStorage.getItem('tavrin.session')).toBeNull();
    expect(store.has('tavrin.session-token')).toBe(false);
    expect(api.currentBearerToken()).toBeNull();
    expect(requestLines(requests)).not.toContain('DELETE /self-service/logout/api');
    finishClear();
    await signingOut;
    const logoutRequest = requests.at(-1)!;
    expect(requestLines([logoutRequest])).toEqual(['DELETE /self-service/logout/api']);
    expect(new TextDecoder().decode(logoutRequest.data!)).toBe('{"session_token":"tok-1"}');
    expect(store.get('u-1')).toBe('k-1');
    expect(() => replica.getDb()).toThrow(replica.NOT_OPENED);
  });

  it.each(['signOut', 'signOutKeepingWork'] as const)('%s drops what the modules keep of the user while the replica is still open, past one that fails', async (how) => {
    host();
    await session.signIn('claire@martin.test', 'pw');
    const failed = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const seen: string[] = [];
    const failing = () => {
      throw new Error('index gone');
    };
    session.forgetAtSignOut('contacts', [failing, () => void seen.push(`contacts, replica open: ${replica.hasReplica()}`)]);
    session.forgetAtSignOut('syndic', [() => void seen.push('syndic')]);
    await session[how]();
    expect(seen).toEqual(['contacts, replica open: true', 'syndic']);
    expect(failed).toHaveBeenCalledWith('[tavrin] contacts could not forget the user leaving:', new Error('index gone'));
    expect(replica.hasReplica()).toBe(false);
  });

  it('gives up a hanging activation at once, ignores its own failures, and lets the next sign-in through', async () => {
    // The sync token request of the first sign-in reaches a server that never answers.
    let first = true;
    const { calls } = host(
      {
        'DELETE /self-service/logout/api': { status: 500 },
        'GET /api/v1/sync/token': () => (first ? ((first = false), { hangs: true }) : json({ token: 'st-1' })),
      },
      { delete_db_key: { fails: 'no keyring' } },
    );
    session.subscribeSession(() => {
      if (state() !== 'authed') return;
      const opened = db();
      opened.onConnect = async () => {
        await opened.connects.at(-1)!.connector.fetchCredentials();
      };
    });
    const signingIn = session.signIn('claire@martin.test', 'pw');
    await vi.waitFor(() => expect(db().events).toEqual(['connect']));
    const opened = db();
    opened.onClear = () => Promise.reject(new Error('clear failed'));

    await expect(session.signOut()).resolves.toBeUndefined();
    expect(state()).toBe('anon');
    await expect(signingIn).rejects.toMatchObject({ message: 'Connexion abandonnée : vous vous êtes déconnecté' });
    expect(calls.map((c) => c.cmd)).toContain('plugin:http|fetch_cancel');
    expect(opened.events).toEqual(['connect', 'disconnectAndClear', 'close']);

    await session.signIn('claire@martin.test', 'pw');
    expect(state()).toBe('authed');
    expect(db()).not.toBe(opened);
  });
});

describe('sign-out the user asks for', () => {
  // The replica's answers: the fake's upload queue and the intents set aside.
  const replicaOf = (fake: FakeDatabase, setAside: { id: string }[]) =>
    (async (sql: string) => {
      if (sql.startsWith('SELECT (SELECT count(*) FROM ps_crud)')) return [{ n: fake.crud.length + setAside.length }];
      if (sql.startsWith('SELECT count(*) AS n FROM ps_crud')) return [{ n: fake.crud.length }];
      return sql.startsWith('SELECT id, operation') ? setAside : [];
    }) as never;
  const queued = (id: string) => ({ id, table: 'offline_queue', op: UpdateType.PUT, opData: { operation: 'item.status', payload: `{"id":"${id}"}` } });

  it('sends what is unsent first, asks for what is left, keeps everything on "Annuler" and clears on confirming', async () => {
    host();
    const queue = await import('../queue');
    let online = false;
    const sent: string[] = [];
    queue.registerIntent('item.status', async (payload) => {
      if (!online) throw 'error sending request for url';
      sent.push((payload as { id: string }).id);
    });
    await session.signIn('claire@martin.test', 'pw');
    const opened = db();
    opened.crud = [queued('q-1'), queued('q-2')];
    // One intent set aside after a refusal, counted with the queued ones.
    const setAside = [{ id: 'q-0', operation: 'item.status', payload: '{"id":"q-0"}' }];
    vi.spyOn(opened, 'getAll').mockImplementation(replicaOf(opened, setAside));

    await session.requestSignOut();
    expect(session.currentSignOutRequest()).toEqual({ phase: 'asking', unsent: 3 });
    expect(state()).toBe('authed');
    session.cancelSignOut();
    expect(session.currentSignOutRequest()).toEqual({ phase: 'idle' });
    expect([state(), opened.crud.length, opened.events]).toEqual(['authed', 2, ['connect']]);

    await session.requestSignOut();
    expect(session.currentSignOutRequest()).toMatchObject({ phase: 'asking', unsent: 3 });
    await session.confirmSignOut();
    expect(state()).toBe('anon');
    expect(opened.events).toContain('disconnectAndClear');
    expect(sent).toEqual([]);

    // Back online: everything goes to the service and the sign-out asks nothing.
    await session.signIn('claire@martin.test', 'pw');
    const again = db();
    again.crud = [queued('q-3')];
    vi.spyOn(again, 'getAll').mockImplementation(replicaOf(again, setAside));
    vi.spyOn(again, 'execute').mockImplementation(async (sql: string, parameters?: unknown[]) => {
      if (sql.startsWith('DELETE FROM failed_intents')) setAside.splice(setAside.findIndex((i) => i.id === parameters?.[0]), 1);
      return { rowsAffected: 1 };
    });
    online = true;
    await session.requestSignOut();
    expect(sent).toEqual(['q-0', 'q-3']);
    expect(session.currentSignOutRequest()).toEqual({ phase: 'idle' });
    expect(state()).toBe('anon');
  });

  it('signs out at once with nothing unsent, and forgets a question left open when the session ends otherwise', async () => {
    host();
    await session.signIn('claire@martin.test', 'pw');
    await session.requestSignOut();
    expect(state()).toBe('anon');
    expect(db).toThrow(replica.NOT_OPENED);

    await session.signIn('claire@martin.test', 'pw');
    const fake = db();
    fake.crud = [queued('q-1')];
    vi.spyOn(fake, 'getAll').mockImplementation(replicaOf(fake, []));
    await session.requestSignOut();
    expect(session.currentSignOutRequest().phase).toBe('asking');
    await session.signOut();
    expect(session.currentSignOutRequest()).toEqual({ phase: 'idle' });
  });
});

describe('a session that expires while the program runs', () => {
  const signedIn = async (routes: FakeHostOptions['routes'] = {}) => {
    const fake = host({ 'GET /api/v1/contacts': json({ message: 'Session invalide ou expirée : reconnectez-vous' }, 401), ...routes });
    await session.signIn('claire@martin.test', 'pw');
    await api.api.get('/api/v1/contacts').catch(() => undefined);
    return fake;
  };

  it('keeps the user where they are, sends nothing more and stops synchronising', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    await signedIn();
    expect(state()).toBe('authed');
    expect(session.currentExpiredSession()).toEqual({ userId: 'u-1', email: 'claire@martin.test' });
    expect(api.currentBearerToken()).toBeNull();
    expect(db().events).toEqual(['connect', 'disconnect']);
    const { currentSyncError } = await import('../sync');
    expect(currentSyncError()).toBe(session.SESSION_EXPIRED);
  });

  // Each sign-in answers the next identity of `who` with a token of its own.
  const logins = (...who: string[]) => {
    let n = 0;
    return () => {
      const id = who[Math.min(n, who.length - 1)]!;
      n++;
      return json({ session_token: `tok-${n}`, session: { ...kratosSession(), identity: { ...kratosSession().identity, id } } });
    };
  };

  it('signs the same user in again over the same replica, its sync resumed', async () => {
    const fake = await signedIn({ 'POST /self-service/login?flow=flow-1': logins('u-1') });
    const before = db();
    await session.renewSession('pw');
    expect(session.currentExpiredSession()).toBeNull();
    expect(session.currentSession()?.token).toBe('tok-2');
    expect(api.currentBearerToken()).toBe('tok-2');
    expect(fake.store.get('tavrin.session-token')).toBe('tok-2');
    expect(db()).toBe(before);
    expect(db().events).toEqual(['connect', 'disconnect', 'connect']);
  });

  it('refuses another account and stays expired', async () => {
    const { requests } = await signedIn({ 'POST /self-service/login?flow=flow-1': logins('u-1', 'u-2') });
    await expect(session.renewSession('pw')).rejects.toMatchObject({ name: 'AuthError', message: 'Ce compte n’est pas celui de la session expirée' });
    expect(session.currentExpiredSession()).toEqual({ userId: 'u-1', email: 'claire@martin.test' });
    expect(api.currentBearerToken()).toBeNull();
    // The other account's new session is revoked at once.
    expect(requestLines(requests).at(-1)).toBe('DELETE /self-service/logout/api');
  });
});

describe('the login view’s count of waiting changes', () => {
  it.each([
    [1, '1 modification attend votre reconnexion'],
    [3, '3 modifications attendent votre reconnexion'],
  ])('reads %i', (count, text) => {
    expect(session.waitingWorkText(count)).toBe(text);
  });
});
