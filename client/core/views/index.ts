export { EmptyView, type EmptyViewProps } from './EmptyView';
export { ErrorView, type ErrorViewProps } from './ErrorView';
export { roleRefusal } from './roleRefusal';
export { failureText } from '../text';
export { Icon, type IconProps } from './Icon';
export { lazyView, preloadView, VIEW_LOAD_LIMIT_MS, VIEW_NOT_LOADED } from './lazyView';
export { PageFrame, type PageFrameProps } from './PageFrame';
export { arrivingHint, DATA_ARRIVING, ReplicaEmptyView } from './ReplicaEmptyView';
export { reachedPercent, UploadProgress } from './UploadProgress';
export { drawnRows, rowTops, type DrawnRows, type WindowPart } from './rowWindow';
export { sameRowProps, useRowWindow, type RowProps, type RowWindow, type RowWindowOptions } from './useRowWindow';
export { useReloadable, type Reloadable } from './useReloadable';
export {
  createUndoScope,
  forgetRemovals,
  settleRemovals,
  SETTLE_REMOVALS_MS,
  UNDO_DELAY_MS,
  type Removal,
  type UndoNotice,
  type UndoScope,
  type UndoState,
} from './undo';
export { deletionIntent, type RemovalIntent } from './removalIntent';
export { useUndo, type Undo } from './useUndo';
export { UndoToast } from './UndoToast';
export { Dialog, DIALOG_SUBMIT, type DialogProps } from './Dialog';
export { PrintSheet } from './PrintSheet';
export { usePrintSheet, type PrintSheetState } from './usePrintSheet';
export { CutText } from './CutText';
export { useLiveRowWindow, windowStatement, WINDOW_PAGE_ROWS, type LiveRowWindow, type RowCount } from './useLiveRowWindow';
export { scrollRegion } from './scrollRegion';
