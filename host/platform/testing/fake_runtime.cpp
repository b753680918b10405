// A stand-in for the WebView2 runtime's client DLL (EBWebView\x64\EmbeddedBrowserWebView.dll),
// for tests that go through Microsoft's loader: it leaves the user data folder it was given
// in the process's environment (TAVRIN_FAKE_RUNTIME_GIVEN; the loader unloads it again) and
// refuses to make an environment, as a broken runtime would.
#include <windows.h>

extern "C" {

__declspec(dllexport) HRESULT __stdcall CreateWebViewEnvironmentWithOptionsInternal(int, int, PCWSTR user_data_folder,
                                                                                    IUnknown*, IUnknown*) {
    SetEnvironmentVariableW(L"TAVRIN_FAKE_RUNTIME_GIVEN", user_data_folder ? user_data_folder : L"");
    return E_ABORT;
}

__declspec(dllexport) HRESULT __stdcall DllCanUnloadNow() { return S_OK; }
}
