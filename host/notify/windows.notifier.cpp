// The balloon of one icon of ours in the notification area: each notification replaces the
// one before, and the click on it (NIN_BALLOONUSERCLICK) sends the page to its target.

#include "notify/windows.notifier.hpp"

#include <algorithm>
#include <utility>

#include "core/windows.wide.hpp"

namespace tavrin::notify {
namespace {

constexpr UINT tray_message = WM_APP + 1;
constexpr UINT icon_id = 1;
constexpr wchar_t window_class[] = L"com.tavrin.app.notifications";
constexpr wchar_t product[] = L"TAVRIN";

template <std::size_t N>
void copy_field(wchar_t (&field)[N], const std::wstring& text) {
    const std::size_t n = std::min(text.size(), N - 1);
    std::copy_n(text.data(), n, field);
    field[n] = L'\0';
}

// The program's icon (resource 1), at the size asked; Windows' own in a program without one.
HICON program_icon(int metric_x, int metric_y) {
    auto* icon = static_cast<HICON>(::LoadImageW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(1), IMAGE_ICON,
                                                 ::GetSystemMetrics(metric_x), ::GetSystemMetrics(metric_y), LR_SHARED));
    return icon ? icon : ::LoadIconW(nullptr, MAKEINTRESOURCEW(32512));  // IDI_APPLICATION
}

class tray final : public notifier {
  public:
    tray(activated on_activated, shell_notify shell)
        : on_activated_(std::move(on_activated)), shell_(std::move(shell)),
          small_icon_(program_icon(SM_CXSMICON, SM_CYSMICON)), large_icon_(program_icon(SM_CXICON, SM_CYICON)),
          taskbar_created_(::RegisterWindowMessageW(L"TaskbarCreated")) {
        WNDCLASSEXW type{};
        type.cbSize = sizeof type;
        type.lpfnWndProc = &tray::receive;
        type.hInstance = ::GetModuleHandleW(nullptr);
        type.lpszClassName = window_class;
        ::RegisterClassExW(&type);
        // A top-level window that is never shown (not a message-only one): the shell's
        // "TaskbarCreated" goes to top-level windows alone.
        hwnd_ = ::CreateWindowExW(0, window_class, product, WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, type.hInstance, this);
    }
    ~tray() override {
        if (added_) {
            auto data = icon_data();
            shell_(NIM_DELETE, &data);
        }
        if (hwnd_) {
            ::SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
            ::DestroyWindow(hwnd_);
        }
    }
    tray(const tray&) = delete;
    tray& operator=(const tray&) = delete;

    result<void> add_icon() {
        if (!hwnd_) return fail("the window of the notifications could not be created");
        auto data = icon_data();
        data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
        data.uCallbackMessage = tray_message;
        data.hIcon = small_icon_;
        copy_field(data.szTip, product);
        if (!shell_(NIM_ADD, &data)) return fail("the notification area did not take the program's icon");
        added_ = true;
        // Clicks then come as LOWORD(lParam); without it (an older shell) as lParam itself.
        data.uVersion = NOTIFYICON_VERSION_4;
        shell_(NIM_SETVERSION, &data);
        return {};
    }

    void show(notification n, std::function<void(result<void>)> done) override {
        auto data = icon_data();
        data.uFlags = NIF_INFO;
        // A balloon without text is taken as "remove the balloon": a notification without a
        // body shows its title as the text.
        const bool has_body = !n.body.empty();
        copy_field(data.szInfoTitle, has_body ? fit_field(n.title, std::size(data.szInfoTitle)) : L"");
        copy_field(data.szInfo, fit_field(has_body ? n.body : n.title, std::size(data.szInfo)));
        data.dwInfoFlags = NIIF_USER | NIIF_LARGE_ICON;
        data.hBalloonIcon = large_icon_;
        if (!added_ || !shell_(NIM_MODIFY, &data))
            return done(fail("the notification area did not take the notification"));
        // The new balloon replaces the one before: a click can only be on this one.
        target_ = std::move(n.target);
        done({});
    }

  private:
    [[nodiscard]] NOTIFYICONDATAW icon_data() const {
        NOTIFYICONDATAW data{};
        data.cbSize = sizeof data;
        data.hWnd = hwnd_;
        data.uID = icon_id;
        return data;
    }

    void on_tray_event(LPARAM l) {
        if (LOWORD(l) != NIN_BALLOONUSERCLICK || target_.empty()) return;
        // One click per balloon.
        const activation clicked{std::exchange(target_, {}), ""};
        on_activated_(clicked);
    }

    static LRESULT CALLBACK receive(HWND hwnd, UINT message, WPARAM w, LPARAM l) {
        if (message == WM_NCCREATE) {
            auto* create = reinterpret_cast<CREATESTRUCTW*>(l);
            ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
        }
        auto* self = reinterpret_cast<tray*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
        if (!self) return ::DefWindowProcW(hwnd, message, w, l);
        if (message == tray_message) {
            self->on_tray_event(l);
            return 0;
        }
        // Explorer started again: its notification area no longer holds our icon. Should it
        // refuse it now, the next notification hears so.
        if (message == self->taskbar_created_ && self->taskbar_created_ != 0 && self->added_) {
            self->added_ = false;
            static_cast<void>(self->add_icon());
            return 0;
        }
        return ::DefWindowProcW(hwnd, message, w, l);
    }

    activated on_activated_;
    shell_notify shell_;
    HICON small_icon_;
    HICON large_icon_;
    UINT taskbar_created_;
    HWND hwnd_ = nullptr;
    bool added_ = false;
    std::string target_;
};

}  // namespace

std::wstring fit_field(std::string_view text, std::size_t capacity) {
    std::wstring units = wide::from_utf8(text).value_or(L"");
    if (capacity == 0) return {};
    if (units.size() < capacity) return units;
    // Room for the ellipsis and the final null; a surrogate pair stays whole.
    std::size_t keep = capacity >= 2 ? capacity - 2 : 0;
    if (keep > 0 && units[keep - 1] >= 0xD800 && units[keep - 1] <= 0xDBFF) --keep;
    units.resize(keep);
    units.push_back(L'\u2026');
    return units;
}

result<std::unique_ptr<notifier>> tray_notifier(activated on_activated, shell_notify shell) {
    auto made = std::make_unique<tray>(std::move(on_activated), std::move(shell));
    if (auto added = made->add_icon(); !added) return added.take_error();
    return std::unique_ptr<notifier>(std::move(made));
}

result<std::unique_ptr<notifier>> desktop_notifier(activated on_activated) {
    return tray_notifier(std::move(on_activated), [](DWORD message, NOTIFYICONDATAW* data) {
        return ::Shell_NotifyIconW(message, data);
    });
}

}  // namespace tavrin::notify
