/*
 * Supplies the settings object that the WebView2 runtime reads while it creates its environment.
 * The values are fixed when the object is built, each as the initial value of a field; the runtime
 * then asks for them through the getters, and a setter can replace one beforehand. Browser
 * arguments that do not convert from UTF-8 become empty text, so creating the object does not fail
 * over them.
 */
#include "platform/windows.environment_options.hpp"

#include <string>

#include "config/local_network.hpp"
#include "core/windows.wide.hpp"

namespace tavrin::platform {
namespace {

class options final : public com::object<ICoreWebView2EnvironmentOptions> {
  public:
    options() : object(IID_ICoreWebView2EnvironmentOptions) {}

    HRESULT STDMETHODCALLTYPE get_AdditionalBrowserArguments(LPWSTR* value) override {
        return com::copy_out(arguments_, value);
    }
    HRESULT STDMETHODCALLTYPE put_AdditionalBrowserArguments(LPCWSTR value) override {
        // Null stands for empty text here, because a std::wstring must not be assigned a null
        // pointer. The string keeps its own copy, so the caller may free its buffer afterwards.
        arguments_ = value ? value : L"";
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Language(LPWSTR* value) override { return com::copy_out(language_, value); }
    HRESULT STDMETHODCALLTYPE put_Language(LPCWSTR value) override {
        language_ = value ? value : L"";
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_TargetCompatibleBrowserVersion(LPWSTR* value) override {
        return com::copy_out(target_, value);
    }
    HRESULT STDMETHODCALLTYPE put_TargetCompatibleBrowserVersion(LPCWSTR value) override {
        target_ = value ? value : L"";
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_AllowSingleSignOnUsingOSPrimaryAccount(BOOL* value) override {
        // A COM caller gets an error code for a null out pointer, since no exception may cross
        // this interface.
        if (!value) return E_POINTER;
        *value = single_sign_on_;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_AllowSingleSignOnUsingOSPrimaryAccount(BOOL value) override {
        single_sign_on_ = value;
        return S_OK;
    }

  private:
    // Chromium's local-network checks off for a deployment on the local network.
    std::wstring arguments_ = wide::from_utf8(config::deployment_browser_arguments()).value_or(L"");
    // The program speaks French whatever the system's language: the runtime's own texts
    // (context menu, print and file dialogs, error pages) follow.
    std::wstring language_ = L"fr-FR";
    std::wstring target_ = TAVRIN_WEBVIEW2_TARGET_VERSION;
    BOOL single_sign_on_ = FALSE;
};

}  // namespace

com::ptr<ICoreWebView2EnvironmentOptions> environment_options() {
    // The new object goes straight into an owning pointer, so callers have no release of their own
    // to remember.
    return com::ptr<ICoreWebView2EnvironmentOptions>::adopt(new options());
}

}  // namespace tavrin::platform
