import { useEffect, useState } from 'react';
import { api } from '../../core/api';
import { EmptyView, ErrorView, PageFrame } from '../../core/views';
import { meetingDetail, meetingTitle, MEETINGS_PATH, readMeetings, type Meeting } from './meeting';

type Load = { state: 'loading' } | { state: 'ready'; meetings: Meeting[] } | { state: 'error'; error: unknown };

/** The general meetings of co-owners, read once when the view opens. */
export function MeetingsView() {
  const [load, setLoad] = useState<Load>({ state: 'loading' });

  useEffect(() => {
    let shown = true;
    api
      .get(MEETINGS_PATH)
      .then(readMeetings)
      .then(
        (meetings) => shown && setLoad({ state: 'ready', meetings }),
        (error: unknown) => shown && setLoad({ state: 'error', error }),
      );
    return () => {
      shown = false;
    };
  }, []);

  return (
    <PageFrame title="Assemblées générales" subtitle="AG ordinaires et extraordinaires.">
      {load.state === 'error' && <ErrorView error={load.error} />}
      {load.state === 'loading' && <p className="syndic-loading">Chargement…</p>}
      {load.state === 'ready' && load.meetings.length === 0 && (
        <EmptyView text="Aucune assemblée" hint="Les AG planifiées apparaîtront ici." />
      )}
      {load.state === 'ready' && load.meetings.length > 0 && (
        <ul className="syndic-meetings">
          {load.meetings.map((meeting) => (
            <li key={meeting.id} className="syndic-meeting">
              <div className="syndic-meeting-text">
                <span className="syndic-meeting-title">{meetingTitle(meeting)}</span>
                <span className="syndic-meeting-detail">{meetingDetail(meeting)}</span>
              </div>
              <span className="syndic-badge">{meeting.status}</span>
            </li>
          ))}
        </ul>
      )}
    </PageFrame>
  );
}
