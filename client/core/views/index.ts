export { EmptyView, type EmptyViewProps } from './EmptyView';
export { ErrorView, type ErrorViewProps } from './ErrorView';
export { errorText } from './errorText';
export { Icon, type IconProps } from './Icon';
export { PageFrame, type PageFrameProps } from './PageFrame';
export { ReplicaEmptyView } from './ReplicaEmptyView';
export { reachedPercent, UploadProgress } from './UploadProgress';
export { drawnRows, rowTops, rowWindow, type DrawnRows, type WindowPart } from './rowWindow';
export { sameRowProps, useRowWindow, type RowProps, type RowWindow, type RowWindowOptions } from './useRowWindow';
export { useReloadable, type Reloadable } from './useReloadable';
export { refusalText } from './refusalText';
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
