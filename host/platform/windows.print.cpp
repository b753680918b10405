/*
 * Prints a web view in one of two ways: through the browser's print dialog, or straight to a PDF
 * file with A4 settings. Both report through a `done` callback, but at different moments: the
 * dialog path calls it as soon as the dialog is up, the PDF path when the job ends. An automation
 * build can turn the first way into the second with an environment variable.
 */
#include "platform/windows.print.hpp"

#include <filesystem>
#include <memory>
#include <optional>

#include "platform/print_job.hpp"

namespace tavrin::platform {
namespace {

// WebView2 takes sizes in inches, and 25.4 mm make one: 210 mm gives about 8.27, 297 mm about
// 11.69 and the 20 mm margin about 0.79. The divisor is a double, so nothing is cut to a whole
// number.
constexpr double a4_width_inches = 210 / 25.4, a4_height_inches = 297 / 25.4, margin_inches = 20 / 25.4;

// A4 portrait with the margins of a letter, as on Linux; none when the runtime has no print
// settings (it then uses its own).
com::ptr<ICoreWebView2PrintSettings> a4_settings(const com::ptr<ICoreWebView2Environment>& environment) {
    com::ptr<ICoreWebView2PrintSettings> settings;
    const auto maker = environment.as<ICoreWebView2Environment6>(IID_ICoreWebView2Environment6);
    if (!maker || FAILED(maker->CreatePrintSettings(settings.put())) || !settings) return nullptr;
    settings->put_Orientation(COREWEBVIEW2_PRINT_ORIENTATION_PORTRAIT);
    settings->put_PageWidth(a4_width_inches);
    settings->put_PageHeight(a4_height_inches);
    settings->put_MarginTop(margin_inches);
    settings->put_MarginBottom(margin_inches);
    settings->put_MarginLeft(margin_inches);
    settings->put_MarginRight(margin_inches);
    return settings;
}

#ifdef TAVRIN_AUTOMATION
// The end-to-end build prints to the PDF file the scenario names, without the dialog, so
// that the scenario can read what the page printed. The normal program has no such path.
std::optional<std::wstring> test_print_file() {
    // With no buffer the call returns the size including the final null, with a buffer the length
    // without it. For a value of 10 characters that is 11, then 10, so the resize drops the
    // terminator.
    const DWORD length = ::GetEnvironmentVariableW(L"TAVRIN_E2E_PRINT_TO", nullptr, 0);
    if (length == 0) return std::nullopt;
    std::wstring path(length, L'\0');
    path.resize(::GetEnvironmentVariableW(L"TAVRIN_E2E_PRINT_TO", path.data(), length));
    // A relative path would depend on the current folder, so it counts as no path and the dialog
    // is used.
    if (path.empty() || !std::filesystem::path(path).is_absolute()) return std::nullopt;
    return path;
}
#endif

}  // namespace

void print_view(const com::ptr<ICoreWebView2>& view, const com::ptr<ICoreWebView2Environment>& environment,
                std::function<void(result<void>)> done) {
#ifdef TAVRIN_AUTOMATION
    if (auto path = test_print_file()) return print_to_pdf(view, environment, *path, std::move(done));
#else
    (void)environment;
#endif
    const auto dialog = view.as<ICoreWebView2_16>(IID_ICoreWebView2_16);
    if (!dialog) return done(fail("this WebView2 runtime has no print dialog: it must be updated to print"));
    if (const HRESULT shown = dialog->ShowPrintUI(COREWEBVIEW2_PRINT_DIALOG_KIND_BROWSER); FAILED(shown))
        return done(fail("the print dialog could not be shown (" + com::hresult_text(shown) + ")"));
    done({});
}

void print_to_pdf(const com::ptr<ICoreWebView2>& view, const com::ptr<ICoreWebView2Environment>& environment,
                  const std::wstring& path, std::function<void(result<void>)> done) {
    const auto printer = view.as<ICoreWebView2_7>(IID_ICoreWebView2_7);
    if (!printer) return done(fail("this WebView2 runtime cannot print to PDF"));
    // The job is shared because two places may have to finish it: the completion handler, which
    // runs after this function has returned, and the refusal below.
    auto pending = std::make_shared<print_job>(print_job{std::move(done)});
    auto finished = com::handler<ICoreWebView2PrintToPdfCompletedHandler>(
        IID_ICoreWebView2PrintToPdfCompletedHandler, [pending](HRESULT hr, BOOL printed) {
            if (FAILED(hr)) pending->finish(fail("printing failed (" + com::hresult_text(hr) + ")"));
            else if (!printed) pending->finish(fail("printing failed: the PDF file could not be written"));
            else pending->finish({});
            return S_OK;
        });
    const auto settings = a4_settings(environment);
    // Null settings are allowed here and mean the runtime's defaults. If the request itself is
    // refused no completion will follow, so the failure is reported on the spot.
    if (const HRESULT asked = printer->PrintToPdf(path.c_str(), settings.get(), finished.get()); FAILED(asked))
        pending->finish(fail("printing failed (" + com::hresult_text(asked) + ")"));
}

}  // namespace tavrin::platform
