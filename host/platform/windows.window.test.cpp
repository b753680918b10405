#include "platform/windows.window.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "core/testing/files.hpp"
#include "core/ui_thread.hpp"
#include "config/local_network.hpp"
#include "deployment.hpp"
#include "platform/windows.environment_options.hpp"
#include "platform/windows.webview2_loader.hpp"
#include "webview2_fakes.hpp"

namespace tavrin::platform {
namespace {

page_host quiet_host() {
    page_host host;
    host.serve = [](std::string_view) -> result<bundle::response> { return fail("none"); };
    host.on_message = [](std::string_view, bridge::attached_bytes, const bridge::caller&, bridge::page_answer, bridge::channel_sender) {};
    return host;
}

// With no runtime the loader fails at once and never calls back: start-up must not wait.
TEST(WindowsMainWindow, FailsAtOnceWhenTheEnvironmentCannotStart) {
    int asked = 0;
    auto window = create_main_window(config::main_window, quiet_host(),
                                     environment_factory([&asked](PCWSTR folder, ICoreWebView2EnvironmentOptions* options,
                                                                  ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler*) {
                                         ++asked;
                                         EXPECT_TRUE(std::wstring(folder).ends_with(L"\\com.tavrin.app")) << folder;
                                         EXPECT_NE(options, nullptr);
                                         return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
                                     }));
    ASSERT_FALSE(window);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(window.message(), "the WebView2 runtime could not be started (0x80070002)");
}

TEST(WindowsMainWindow, FailsWhenTheRuntimeAnswersWithAFailure) {
    auto window = create_main_window(
        config::main_window, quiet_host(),
        environment_factory([](PCWSTR, ICoreWebView2EnvironmentOptions*, ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* done) {
            auto later = com::ptr<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler>::share(done);
            run_on_ui([later] { later->Invoke(E_ABORT, nullptr); });
            return S_OK;
        }));
    ASSERT_FALSE(window);
    EXPECT_EQ(window.message(), "the WebView2 environment could not be created (0x80004004)");
}

TEST(WindowsMainWindow, AMissingLoaderIsAFailureToo) {
    auto window = create_main_window(config::main_window, quiet_host(), fail("no loader"));
    ASSERT_FALSE(window);
    EXPECT_EQ(window.message(), "no loader");
}

TEST(EnvironmentOptions, TargetTheSdksRuntimeInFrenchWithTheDeploymentsArgumentsOnly) {
    const auto options = environment_options();
    com::co_string target, arguments, language;
    ASSERT_EQ(options->get_Language(language.put()), S_OK);
    EXPECT_EQ(language.view(), L"fr-FR");
    ASSERT_EQ(options->get_TargetCompatibleBrowserVersion(target.put()), S_OK);
    EXPECT_FALSE(target.view().empty());
    ASSERT_EQ(options->get_AdditionalBrowserArguments(arguments.put()), S_OK);
    EXPECT_EQ(arguments.utf8(), config::deployment_browser_arguments());
    BOOL sso = TRUE;
    ASSERT_EQ(options->get_AllowSingleSignOnUsingOSPrimaryAccount(&sso), S_OK);
    EXPECT_EQ(sso, FALSE);
    com::ptr<IUnknown> other;
    EXPECT_EQ(options->QueryInterface(IID_ICoreWebView2Settings, reinterpret_cast<void**>(other.put())), E_NOINTERFACE);
}

// Microsoft's loader sits beside this test program, as beside tavrin.exe.
TEST(WebView2Loader, ComesFromTheProgramsFolderAndReportsAMissingRuntimeAtOnce) {
    auto factory = installed_environment();
    ASSERT_TRUE(factory) << factory.message();
    bool called = false;
    auto done = com::handler<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler>(
        IID_ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler, [&called](HRESULT, ICoreWebView2Environment*) {
            called = true;
            return S_OK;
        });
    const auto options = environment_options();
    const test_files::scratch folder;
    EXPECT_EQ((*factory)(folder.path().c_str(), options.get(), done.get()), HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
    EXPECT_FALSE(called);
}

// Through Microsoft's loader to a stand-in runtime that refuses, named as the runtime's folder
// (as a private runtime would be): this loader hands the refusal back at once, the handler
// is never called, and start-up ends with it.
TEST(WebView2Loader, HandsARuntimesRefusalBackAtOnce) {
    // The build folder as Wine's drive Z: shows it.
    std::wstring folder = L"Z:" L"" TAVRIN_FAKE_RUNTIME;
    std::replace(folder.begin(), folder.end(), L'/', L'\\');
    auto loader = webview2_loader::load(program_folder());
    ASSERT_TRUE(loader) << loader.message();
    const auto create = loader->create_environment;
    auto window = create_main_window(
        config::main_window, quiet_host(),
        environment_factory([create, folder](PCWSTR user_data, ICoreWebView2EnvironmentOptions* options,
                                             ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* done) {
            return create(folder.c_str(), user_data, options, done);
        }));
    ASSERT_FALSE(window);
    EXPECT_EQ(window.message(), "the WebView2 runtime could not be started (0x80004004)");
    wchar_t given[MAX_PATH] = {};
    ASSERT_NE(::GetEnvironmentVariableW(L"TAVRIN_FAKE_RUNTIME_GIVEN", given, MAX_PATH), 0u)
        << "the loader did not call the stand-in runtime";
    EXPECT_TRUE(std::wstring(given).ends_with(L"\\com.tavrin.app")) << given;
}

TEST(WebView2Loader, IsNeverLookedForElsewhere) {
    // The DLL is in the program's folder, on the search path: a folder without it still fails.
    const test_files::scratch empty;
    auto missing = webview2_loader::load(empty.path());
    ASSERT_FALSE(missing);
    EXPECT_NE(missing.message().find("could not be loaded"), std::string::npos);

    const test_files::scratch broken;
    test_files::write_file(broken.path() / "WebView2Loader.dll", "not a DLL");
    EXPECT_FALSE(webview2_loader::load(broken.path()));

    EXPECT_TRUE(webview2_loader::load(program_folder()));
}

// The whole start-up on fakes that answer later, as the runtime does.
struct window_on_fakes {
    com::ptr<fakes::view> view = fakes::make<fakes::view>();
    com::ptr<fakes::environment> environment = fakes::make<fakes::environment>();
    result<std::unique_ptr<main_window>> made = fail("not opened");
    // The additional browser arguments the environment was asked for.
    std::string arguments = "(none given)";

    explicit window_on_fakes(page_host host = quiet_host()) {
        environment->made = fakes::make<fakes::controller>(com::ptr<ICoreWebView2>::share(view.get()));
        made = create_main_window(
            config::main_window, std::move(host),
            environment_factory([env = environment, this](PCWSTR, ICoreWebView2EnvironmentOptions* options,
                                                          ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* done) {
                com::co_string given;
                if (options && SUCCEEDED(options->get_AdditionalBrowserArguments(given.put())))
                    arguments = given.utf8().value_or("(not UTF-16)");
                auto later = com::ptr<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler>::share(done);
                run_on_ui([later, env] { later->Invoke(S_OK, env.get()); });
                return S_OK;
            }));
    }
};

TEST(WindowsMainWindow, StartsTheRuntimeWithLocalNetworkChecksOffForThisLoopbackDeployment) {
    // The test build's deployment is the sandbox's, on loopback: the page's sync and
    // assistant streams would be refused by Chromium's local-network checks.
    ASSERT_TRUE(config::on_local_network(deployment::powersync_url));
    window_on_fakes opened;
    ASSERT_TRUE(opened.made) << opened.made.message();
    EXPECT_EQ(opened.arguments, "--disable-features=LocalNetworkAccessChecks");
}

TEST(WindowsMainWindow, OpensCentredAtItsSizeWithoutAFrameAndKeepsItsMinimum) {
    window_on_fakes opened;
    auto& [view, environment, made, arguments] = opened;
    ASSERT_TRUE(made) << made.message();
    auto& window = **made;
    EXPECT_EQ(view->navigations, std::vector<std::wstring>{L"http://tavrin.localhost/index.html"});
    EXPECT_EQ(environment->made->visible, TRUE);
    EXPECT_EQ(window.title(), "TAVRIN");
    ASSERT_EQ(window.scale_factor(), 1.0);  // Wine's default 96 DPI

    RECT area{};
    ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    ASSERT_GE(area.right - area.left, 1400) << "the test needs a screen the window fits in";
    ASSERT_GE(area.bottom - area.top, 900) << "the test needs a screen the window fits in";
    // 1400 × 900 with no frame: the client area is the whole window, centred in the work area.
    EXPECT_EQ(window.outer_size().width, 1400);
    EXPECT_EQ(window.outer_size().height, 900);
    EXPECT_EQ(window.inner_size().width, 1400);
    EXPECT_EQ(window.inner_size().height, 900);
    EXPECT_EQ(window.outer_position().x, area.left + (area.right - area.left - 1400) / 2);
    EXPECT_EQ(window.outer_position().y, area.top + (area.bottom - area.top - 900) / 2);
    // The view leaves the resize border to the window.
    const RECT bounds = environment->made->bounds;
    EXPECT_EQ(bounds.left, 5);
    EXPECT_EQ(bounds.top, 5);
    EXPECT_EQ(bounds.right, 1395);
    EXPECT_EQ(bounds.bottom, 895);

    HWND hwnd = environment->parent;
    ASSERT_NE(hwnd, nullptr);
    ::SetWindowPos(hwnd, nullptr, 0, 0, 500, 400, SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_EQ(window.outer_size().width, 960);
    EXPECT_EQ(window.outer_size().height, 640);

    window.toggle_maximize();
    EXPECT_TRUE(window.is_maximized());
    window.toggle_maximize();
    EXPECT_FALSE(window.is_maximized());
    window.minimize();
    EXPECT_TRUE(window.is_minimized());
    EXPECT_EQ(environment->made->visible, FALSE);
    ::ShowWindow(hwnd, SW_RESTORE);
    EXPECT_EQ(environment->made->visible, TRUE);

    // The theme is the user's app theme setting.
    const wchar_t* personalize = L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
    DWORD dark = 0, light = 1;
    ASSERT_EQ(::RegSetKeyValueW(HKEY_CURRENT_USER, personalize, L"AppsUseLightTheme", REG_DWORD, &dark, sizeof dark), ERROR_SUCCESS);
    EXPECT_EQ(window.theme(), "dark");
    ::RegSetKeyValueW(HKEY_CURRENT_USER, personalize, L"AppsUseLightTheme", REG_DWORD, &light, sizeof light);
    EXPECT_EQ(window.theme(), "light");

    // Closing ends the loop and closes the controller.
    window.close();
    window.run();
    EXPECT_TRUE(environment->made->closed);
}

// The host may keep the window open when it is asked to close (the page still sending what
// it holds), then close it itself; quitting does not ask.
TEST(WindowsMainWindow, StaysOpenWhileTheHostSaysNotYetAndQuitsWithoutAsking) {
    int asked = 0;
    main_window* shown = nullptr;
    page_host host = quiet_host();
    host.close_requested = [&] {
        if (++asked > 1) return true;
        run_on_ui([&] { shown->close(); });
        return false;
    };
    window_on_fakes opened(std::move(host));
    ASSERT_TRUE(opened.made) << opened.made.message();
    shown = opened.made->get();
    shown->close();
    shown->run();
    EXPECT_EQ(asked, 2);
    EXPECT_TRUE(opened.environment->made->closed);

    int asked_again = 0;
    page_host refusing = quiet_host();
    refusing.close_requested = [&] { return ++asked_again, false; };
    window_on_fakes quitting(std::move(refusing));
    ASSERT_TRUE(quitting.made) << quitting.made.message();
    (*quitting.made)->quit();
    (*quitting.made)->run();
    EXPECT_EQ(asked_again, 0);
    EXPECT_TRUE(quitting.environment->made->closed);
}

// A click on a notification: the window comes back from the taskbar, in front, with the
// focus in the view.
TEST(WindowsMainWindow, ComesForwardWithTheFocusInTheView) {
    window_on_fakes opened;
    ASSERT_TRUE(opened.made) << opened.made.message();
    auto& window = **opened.made;
    HWND hwnd = opened.environment->parent;
    ::ShowWindow(hwnd, SW_SHOWNORMAL);
    window.minimize();
    ASSERT_TRUE(window.is_minimized());
    const int focus_moves = opened.environment->made->focus_moves;

    window.bring_forward("");
    EXPECT_FALSE(window.is_minimized());
    EXPECT_TRUE(window.is_visible());
    EXPECT_EQ(opened.environment->made->visible, TRUE);
    EXPECT_EQ(::GetForegroundWindow(), hwnd);
    EXPECT_GT(opened.environment->made->focus_moves, focus_moves);

    // A maximised window stays maximised: only a minimised one is restored.
    window.toggle_maximize();
    window.bring_forward("");
    EXPECT_TRUE(window.is_maximized());
}

}  // namespace
}  // namespace tavrin::platform
