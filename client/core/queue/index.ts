export { QUEUE_DEPTH_SQL, useQueueDepth } from './depth';
export { ENQUEUE_SQL, enqueue } from './enqueue';
export { deliverIntent, dispatchIntent, registerIntent, type Delivery, type Intent, type IntentHandler } from './intents';
export { uploadData, type UploadSource } from './upload';
export { exposeQueueToAutomation } from './automation';
export { dropFailedIntent, retryFailedIntent, useFailedIntents, type FailedIntent } from './failed';
