export { QUEUE_DEPTH_SQL, useQueueDepth } from './depth';
export { ENQUEUE_SQL, enqueue } from './enqueue';
export { dispatchIntent, registerIntent, type Delivery, type IntentHandler } from './intents';
export { uploadData, type UploadSource } from './upload';
export { exposeQueueToAutomation } from './automation';
export { dropFailedIntent, retryFailedIntent, useFailedIntents, type FailedIntent } from './failed';
