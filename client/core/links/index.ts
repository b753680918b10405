export { DOWNLOAD_ORIGINS, LINK_REFUSED, LinkRefused, openableLink, openDownloadLink } from './downloadLink';
