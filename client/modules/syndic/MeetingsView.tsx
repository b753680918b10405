import { Fragment, useEffect, useState } from 'react';
import { api } from '../../core/api';
import { EmptyView, ErrorView, PageFrame, useRowWindow } from '../../core/views';
import { meetingDetail, meetingTitle, MEETINGS_PATH, readMeetings, type Meeting } from './meeting';

type Load = { state: 'loading' } | { state: 'ready'; meetings: Meeting[] } | { state: 'error'; error: unknown };

/** Height of a row with the space under it, in CSS pixels; `.syndic-meeting` makes it so. */
export const MEETING_ROW_HEIGHT = 64;

/** The meetings; only the rows in sight are drawn. */
function MeetingRows({ meetings }: { meetings: Meeting[] }) {
  const { parts, below, box, row } = useRowWindow(meetings.length, MEETING_ROW_HEIGHT);
  return (
    <div className="syndic-scroll" {...box}>
      <ul className="syndic-meetings">
        {parts.map(({ index, gap }) => {
          const meeting = meetings[index] as Meeting;
          return (
            <Fragment key={meeting.id}>
              {gap > 0 && <li className="syndic-gap" aria-hidden style={{ height: gap }} />}
              <li className="syndic-meeting" {...row(index)}>
                <div className="syndic-meeting-text">
                  <span className="syndic-meeting-title">{meetingTitle(meeting)}</span>
                  <span className="syndic-meeting-detail">{meetingDetail(meeting)}</span>
                </div>
                <span className="syndic-badge">{meeting.status}</span>
              </li>
            </Fragment>
          );
        })}
        {below > 0 && <li className="syndic-gap" aria-hidden style={{ height: below }} />}
      </ul>
    </div>
  );
}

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
        <MeetingRows meetings={load.meetings} />
      )}
    </PageFrame>
  );
}
