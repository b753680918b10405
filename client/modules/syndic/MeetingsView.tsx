import { Fragment } from 'react';
import { EmptyView, ErrorView, PageFrame, scrollRegion, useReloadable, useRowWindow } from '../../core/views';
import { meetingDetail, meetingTitle, MEETINGS_PATH, readMeetings, type Meeting } from './meeting';

/** Height of a row with the space under it, in CSS pixels; `.syndic-meeting` makes it so. */
export const MEETING_ROW_HEIGHT = 64;

/** The meetings; only the rows in sight are drawn. */
function MeetingRows({ meetings }: { meetings: Meeting[] }) {
  const { parts, below, box, row } = useRowWindow(meetings.length, MEETING_ROW_HEIGHT);
  return (
    <div className="syndic-scroll" {...box} {...scrollRegion('Assemblées générales')}>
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

/** The general meetings of co-owners, read when the view opens and again on "Réessayer". */
export function MeetingsView() {
  const { value: meetings, error, reload } = useReloadable(MEETINGS_PATH, readMeetings);
  return (
    <PageFrame title="Assemblées générales" subtitle="AG ordinaires et extraordinaires.">
      {error !== null && <ErrorView error={error} onRetry={reload} />}
      {error === null && meetings === null && <p className="syndic-loading">Chargement…</p>}
      {error === null && meetings?.length === 0 && <EmptyView text="Aucune assemblée" hint="Les AG planifiées apparaîtront ici." />}
      {error === null && meetings !== null && meetings.length > 0 && <MeetingRows meetings={meetings} />}
    </PageFrame>
  );
}
