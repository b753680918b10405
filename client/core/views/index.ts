export { EmptyView, type EmptyViewProps } from './EmptyView';
export { ErrorView, type ErrorViewProps } from './ErrorView';
export { errorText } from './errorText';
export { Icon, type IconProps } from './Icon';
export { PageFrame, type PageFrameProps } from './PageFrame';
export { reachedPercent, UploadProgress } from './UploadProgress';
export { drawnRows, rowTops, rowWindow, type DrawnRows, type WindowPart } from './rowWindow';
export { sameRowProps, useRowWindow, type RowProps, type RowWindow, type RowWindowOptions } from './useRowWindow';
export { useReloadable, type Reloadable } from './useReloadable';
