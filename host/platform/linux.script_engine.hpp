#pragma once

namespace tavrin::platform {

/// Settings of the page's script engine, for the web processes WebKit starts after this
/// call (they inherit the environment). The local database's SQLite runs as WebAssembly in
/// the page; its largest functions, compiled by the engine's optimising tier, cost close
/// to a minute of CPU on the first synchronisation while the database waits. The tier
/// stays on for small hot functions. A value already set in the environment is kept, so
/// that it can be changed without a new build.
void tune_script_engine();

}  // namespace tavrin::platform
