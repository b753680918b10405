#include <windows.h>
// After windows.h:
#include <sddl.h>

#include <optional>
#include <string>
#include <vector>

#include "instance/single_instance.hpp"

namespace tavrin::instance {
namespace {

// Marks our WM_COPYDATA among those any program may send: "TAVR".
constexpr ULONG_PTR handover_tag = 0x54415652;
constexpr wchar_t window_class[] = L"com.tavrin.app.instance";

std::string windows_error(const std::string& what) { return what + ": Windows error code " + std::to_string(::GetLastError()); }

// The user a process runs as, as an SID text; nullopt when it cannot be read.
std::optional<std::wstring> user_of(HANDLE process) {
    HANDLE token = nullptr;
    if (!::OpenProcessToken(process, TOKEN_QUERY, &token)) return std::nullopt;
    std::optional<std::wstring> sid;
    DWORD size = 0;
    ::GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::vector<unsigned char> buffer(size);
    wchar_t* text = nullptr;
    if (size && ::GetTokenInformation(token, TokenUser, buffer.data(), size, &size) &&
        ::ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid, &text)) {
        sid = text;
        ::LocalFree(text);
    }
    ::CloseHandle(token);
    return sid;
}

bool runs_as(DWORD pid, const std::wstring& sid) {
    HANDLE process = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
    if (!process) return false;
    const auto user = user_of(process);
    ::CloseHandle(process);
    return user == sid;
}

class window_primary final : public primary {
  public:
    window_primary(HANDLE mutex, HWND window) : mutex_(mutex), window_(window) {
        ::SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    }
    ~window_primary() override {
        stop_listening();
        ::CloseHandle(mutex_);
    }

    void listen(std::function<void(const handover&)> on_handover) override {
        on_handover_ = std::move(on_handover);
        for (const auto& h : early_) on_handover_(h);
        early_.clear();
    }

    void stop_listening() override {
        if (window_) ::DestroyWindow(window_);
        window_ = nullptr;
    }

    // The sender waits for this answer; the message's only effect is the window coming to
    // the front, which any program of the desktop may already ask for.
    static LRESULT CALLBACK receive(HWND window, UINT message, WPARAM w, LPARAM l) {
        if (message != WM_COPYDATA) return ::DefWindowProcW(window, message, w, l);
        auto* self = reinterpret_cast<window_primary*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
        const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(l);
        if (!self || !data || data->dwData != handover_tag || data->cbData > max_message_bytes || !data->lpData)
            return FALSE;
        auto heard = parse_handover({static_cast<const char*>(data->lpData), data->cbData});
        if (!heard) return FALSE;
        if (self->on_handover_)
            self->on_handover_(*heard);
        else
            self->early_.push_back(*heard);
        return TRUE;
    }

  private:
    HANDLE mutex_;
    HWND window_;
    std::function<void(const handover&)> on_handover_;
    std::vector<handover> early_;  // heard before listen()
};

HWND make_window(const std::wstring& name) {
    static const ATOM registered = [] {
        WNDCLASSEXW type{};
        type.cbSize = sizeof type;
        type.lpfnWndProc = &window_primary::receive;
        type.hInstance = ::GetModuleHandleW(nullptr);
        type.lpszClassName = window_class;
        return ::RegisterClassExW(&type);
    }();
    if (!registered) return nullptr;
    return ::CreateWindowExW(0, window_class, name.c_str(), 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                             ::GetModuleHandleW(nullptr), nullptr);
}

// Whether the running program's window took the hand-over within `wait`.
bool hand_over(HWND window, const std::wstring& sid, const handover& mine, std::chrono::milliseconds wait) {
    DWORD pid = 0;
    ::GetWindowThreadProcessId(window, &pid);
    // A window of that name made by another user's program hears nothing of ours.
    if (!pid || !runs_as(pid, sid)) return false;
    ::AllowSetForegroundWindow(pid);
    std::string message = encode(mine);
    COPYDATASTRUCT data{handover_tag, static_cast<DWORD>(message.size()), message.data()};
    DWORD_PTR answer = FALSE;
    return ::SendMessageTimeoutW(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data), SMTO_ABORTIFHUNG,
                                 static_cast<UINT>(wait.count()), &answer) &&
           answer == TRUE;
}

}  // namespace

// The data folder plays no part: the mutex and the window are named for the user in the
// session's namespace.
result<claim_result> claim(const std::filesystem::path&, const handover& mine, std::chrono::milliseconds wait) {
    const auto sid = user_of(::GetCurrentProcess());
    if (!sid) return fail(windows_error("cannot read this program's user"));
    const std::wstring name = L"com.tavrin.app.instance." + *sid;
    const std::wstring mutex_name = L"Local\\" + name;

    const auto end = std::chrono::steady_clock::now() + wait;
    while (true) {
        HANDLE mutex = ::CreateMutexW(nullptr, FALSE, mutex_name.c_str());
        if (!mutex) return fail(windows_error("cannot make the mutex " + std::string(mutex_name.begin(), mutex_name.end())));
        if (::GetLastError() != ERROR_ALREADY_EXISTS) {
            HWND window = make_window(name);
            if (!window) {
                ::CloseHandle(mutex);
                return fail(windows_error("cannot make the hand-over window"));
            }
            return claim_result(std::make_unique<window_primary>(mutex, window));
        }
        ::CloseHandle(mutex);
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0) return fail(std::string(not_answering));
        if (HWND window = ::FindWindowExW(HWND_MESSAGE, nullptr, window_class, name.c_str());
            window && hand_over(window, *sid, mine, left))
            return claim_result(handed_over{});
        // Between its mutex and its window, or ending: its mutex goes shortly.
        ::Sleep(100);
    }
}

handover own_handover() { return {}; }

}  // namespace tavrin::instance
