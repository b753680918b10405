export { channel, insideHost, invoke, type Channel, type HostBridge } from './host';
export { listenToHostEvent } from './hostEvent';
export { bridgeFetch, type BridgeRequestInit } from './http';
export { closeWindow, minimizeWindow, toggleMaximizeWindow } from './window';
