// Fixed when the client is built from the deployment file; no trailing slash, so paths
// are appended by plain concatenation.
export const apiUrl: string = __TAVRIN_API_URL__;
export const kratosUrl: string = __TAVRIN_KRATOS_URL__;
export const powersyncUrl: string = __TAVRIN_POWERSYNC_URL__;
