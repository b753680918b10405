export { LinkRefused, openDownloadLink } from './downloadLink';
