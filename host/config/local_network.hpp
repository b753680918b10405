#pragma once
// Chromium's Local Network Access checks (the engine of WebView2): a page whose own
// connections go to a loopback or private address is refused them unless the user grants
// it, and the host grants no permission. The page's own connections are the sync stream and
// the assistant's stream, so a deployment whose services sit on the local network (the
// sandbox, a private installation) starts the web view with those checks off; one on
// public addresses keeps Chromium's default. Decided from the deployment, at build time.

#include <span>
#include <string>
#include <string_view>

namespace tavrin::config {

// An address's host is loopback or private: "localhost" and its sub-domains, 127.0.0.0/8,
// 10.0.0.0/8, 172.16.0.0/12, 192.168.0.0/16, 169.254.0.0/16, and in IPv6 ::1, fc00::/7,
// fe80::/10. A host name is taken as public: only its address could say otherwise.
bool on_local_network(std::string_view url);

// The browser arguments for services at `urls`: the local-network checks off when one of them
// is on the local network (the page could not reach it otherwise; its policy still keeps it
// to the deployment's own services), nothing when all are public.
std::string browser_arguments_for(std::span<const std::string_view> urls);

// The same for this build's deployment (its API, identity and sync services).
std::string deployment_browser_arguments();

}  // namespace tavrin::config
