declare const __TAVRIN_API_URL__: string;
declare const __TAVRIN_KRATOS_URL__: string;
declare const __TAVRIN_POWERSYNC_URL__: string;
