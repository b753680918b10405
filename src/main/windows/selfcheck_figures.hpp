#pragma once
// The self-check's figures phase (tavrin-selfcheck.exe --figures EMAIL PASSWORD): the
// program's own host (its services, commands and allow-list) around the product's page on
// the product's profile signs the user in against the deployment's services, and the page
// measures what the Chromium lane's benchmark measures here (bench/engines), with the same
// script (bench/lib/figures.js): the first sync as the status bar tells it, the feed's
// opening. Run it against the organisation the benchmark uses, so that the figures compare.

#include <string>
#include <string_view>
#include <vector>

#include "context_thread.hpp"

namespace tavrin::selfcheck {

// bench/lib/figures.js, as the build embedded it.
std::string_view page_figures_functions();

// The page script that signs `email` in and reports through "selfcheck|figures".
std::string figures_probe(std::string_view email, std::string_view password);

struct figures_report {
    std::vector<std::string> lines;
    bool failed = false;
};

// Opens the window and web view once more and waits for the page's figures (15 minutes at most).
figures_report run_figures(startup::app_context& context, std::string_view email, std::string_view password);

}  // namespace tavrin::selfcheck
