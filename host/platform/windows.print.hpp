#pragma once
// Printing the page (plugin:webview|print) in WebView2: the browser's own print dialog, with
// its preview and its "save as PDF"; A4 and the margins come from the page's @page rule.

#include <functional>
#include <string>

#include "core/result.hpp"
#include "platform/windows.com.hpp"
// After windows.h:
#include <WebView2.h>

namespace tavrin::platform {

// Shows the print dialog over the view. The dialog runs on its own: `done` hears at once that
// it is shown, or why it could not be (a runtime without one among them). UI thread.
void print_view(const com::ptr<ICoreWebView2>& view, const com::ptr<ICoreWebView2Environment>& environment,
                std::function<void(result<void>)> done);

// Prints the view to the PDF file `path` without a dialog, on A4 where the runtime makes print
// settings; `done` hears the end of the job or why it failed. UI thread.
void print_to_pdf(const com::ptr<ICoreWebView2>& view, const com::ptr<ICoreWebView2Environment>& environment,
                  const std::wstring& path, std::function<void(result<void>)> done);

}  // namespace tavrin::platform
