export { EmptyView, type EmptyViewProps } from './EmptyView';
export { ErrorView, type ErrorViewProps } from './ErrorView';
export { errorText } from './errorText';
export { Icon, type IconProps } from './Icon';
export { PageFrame, type PageFrameProps } from './PageFrame';
export { reachedPercent, UploadProgress } from './UploadProgress';
export { rowWindow, useRowWindow, type RowWindow } from './rowWindow';
export { useReloadable, type Reloadable } from './useReloadable';
