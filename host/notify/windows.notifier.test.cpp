#include "notify/windows.notifier.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace tavrin::notify {
namespace {

// The shell as the notifier sees it: what it was asked, and whether it takes it.
struct fake_shell {
    struct asked {
        DWORD message;
        NOTIFYICONDATAW data;
    };
    std::vector<asked> calls;
    bool adds = true, modifies = true;

    shell_notify call() {
        return [this](DWORD message, NOTIFYICONDATAW* data) -> BOOL {
            calls.push_back({message, *data});
            if (message == NIM_ADD) return adds;
            if (message == NIM_MODIFY) return modifies;
            return TRUE;
        };
    }
    [[nodiscard]] const asked* last(DWORD message) const {
        for (auto at = calls.rbegin(); at != calls.rend(); ++at)
            if (at->message == message) return &*at;
        return nullptr;
    }
};

result<void> show(notifier& n, notification what) {
    result<void> heard = fail("no answer");
    n.show(std::move(what), [&heard](result<void> r) { heard = std::move(r); });
    return heard;
}

// The whole course of a click: the icon added to our window, each balloon replacing the one
// before, the click the shell sends to that window sending the page to the last target,
// the icon back after Explorer restarts, and gone with the notifier.
TEST(WindowsNotifier, AClickOnTheBalloonActivatesItsTarget) {
    fake_shell shell;
    std::vector<activation> clicks;
    auto made = tray_notifier([&clicks](const activation& a) { clicks.push_back(a); }, shell.call());
    ASSERT_TRUE(made) << made.message();
    const auto* added = shell.last(NIM_ADD);
    ASSERT_NE(added, nullptr);
    const HWND window = added->data.hWnd;
    ASSERT_TRUE(::IsWindow(window));
    EXPECT_FALSE(::IsWindowVisible(window));
    EXPECT_EQ(added->data.uFlags & NIF_MESSAGE, static_cast<UINT>(NIF_MESSAGE));
    const UINT callback = added->data.uCallbackMessage;
    ASSERT_NE(shell.last(NIM_SETVERSION), nullptr);
    EXPECT_EQ(shell.last(NIM_SETVERSION)->data.uVersion, static_cast<UINT>(NOTIFYICON_VERSION_4));

    // A click before any balloon, and other events of the icon, do nothing.
    ::SendMessageW(window, callback, 0, MAKELPARAM(NIN_BALLOONUSERCLICK, 1));
    ASSERT_TRUE(show(**made, {"Dégât des eaux", "Appartement 3B", "tickets/41"}));
    const auto* balloon = shell.last(NIM_MODIFY);
    ASSERT_NE(balloon, nullptr);
    EXPECT_EQ(balloon->data.hWnd, window);
    EXPECT_EQ(balloon->data.uFlags, static_cast<UINT>(NIF_INFO));
    EXPECT_EQ(std::wstring(balloon->data.szInfoTitle), L"Dégât des eaux");
    EXPECT_EQ(std::wstring(balloon->data.szInfo), L"Appartement 3B");
    for (const WORD other : {WORD(NIN_BALLOONSHOW), WORD(NIN_BALLOONTIMEOUT), WORD(WM_MOUSEMOVE), WORD(WM_LBUTTONUP)})
        ::SendMessageW(window, callback, 0, MAKELPARAM(other, 1));
    EXPECT_TRUE(clicks.empty());

    ASSERT_TRUE(show(**made, {"Paiement reçu", "", "payments/7"}));
    // Without a body the title is the text (an empty text would take the balloon away).
    EXPECT_EQ(std::wstring(shell.last(NIM_MODIFY)->data.szInfoTitle), L"");
    EXPECT_EQ(std::wstring(shell.last(NIM_MODIFY)->data.szInfo), L"Paiement reçu");
    ::SendMessageW(window, callback, 0, MAKELPARAM(NIN_BALLOONUSERCLICK, 1));
    ::SendMessageW(window, callback, 0, MAKELPARAM(NIN_BALLOONUSERCLICK, 1));
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_EQ(clicks[0].target, "payments/7");
    EXPECT_EQ(clicks[0].startup_token, "");
    // An older shell's form: the event is the whole lParam.
    ASSERT_TRUE(show(**made, {"Bail signé", "Lot 12", "leases/12"}));
    ::SendMessageW(window, callback, 1, NIN_BALLOONUSERCLICK);
    ASSERT_EQ(clicks.size(), 2u);
    EXPECT_EQ(clicks[1].target, "leases/12");

    const std::size_t adds = std::count_if(shell.calls.begin(), shell.calls.end(),
                                           [](const auto& c) { return c.message == NIM_ADD; });
    ::SendMessageW(window, ::RegisterWindowMessageW(L"TaskbarCreated"), 0, 0);
    EXPECT_EQ(std::count_if(shell.calls.begin(), shell.calls.end(), [](const auto& c) { return c.message == NIM_ADD; }),
              static_cast<std::ptrdiff_t>(adds + 1));

    made->reset();
    const auto* removed = shell.last(NIM_DELETE);
    ASSERT_NE(removed, nullptr);
    EXPECT_EQ(removed->data.hWnd, window);
    EXPECT_EQ(removed->data.uID, added->data.uID);
    EXPECT_FALSE(::IsWindow(window));
}

TEST(WindowsNotifier, RefusalsOfTheShellAreClearFailures) {
    fake_shell refusing;
    refusing.adds = false;
    auto none = tray_notifier([](const activation&) {}, refusing.call());
    ASSERT_FALSE(none);
    EXPECT_EQ(none.message(), "the notification area did not take the program's icon");
    ASSERT_NE(refusing.last(NIM_ADD), nullptr);
    EXPECT_FALSE(::IsWindow(refusing.last(NIM_ADD)->data.hWnd));
    EXPECT_EQ(refusing.last(NIM_DELETE), nullptr);

    fake_shell full;
    full.modifies = false;
    auto made = tray_notifier([](const activation&) { ADD_FAILURE() << "no balloon was shown"; }, full.call());
    ASSERT_TRUE(made) << made.message();
    const auto shown = show(**made, {"Titre", "Texte", "tickets/1"});
    ASSERT_FALSE(shown);
    EXPECT_EQ(shown.message(), "the notification area did not take the notification");
    ::SendMessageW(full.last(NIM_ADD)->data.hWnd, full.last(NIM_ADD)->data.uCallbackMessage, 0,
                   MAKELPARAM(NIN_BALLOONUSERCLICK, 1));
}

TEST(WindowsNotifier, TextsAreCutToTheirFieldsOnACharacterBoundary) {
    struct row {
        std::string text;
        std::size_t capacity;
        std::wstring field;
    };
    const std::string emoji = "\xf0\x9f\x94\xa5";  // one character, two UTF-16 units
    const row cases[] = {
        {"Fuite d’eau", 64, L"Fuite d’eau"},
        {std::string(63, 'a'), 64, std::wstring(63, L'a')},
        {std::string(64, 'a'), 64, std::wstring(62, L'a') + L"…"},
        {std::string(61, 'a') + emoji + "b", 64, std::wstring(61, L'a') + L"…"},
        {std::string(60, 'a') + emoji + "bc", 64, std::wstring(60, L'a') + L"\xd83d\xdd25…"},
        {std::string(400, 'x'), 256, std::wstring(254, L'x') + L"…"},
    };
    for (const auto& c : cases) {
        const auto field = fit_field(c.text, c.capacity);
        EXPECT_EQ(field, c.field) << c.text;
        EXPECT_LT(field.size(), c.capacity);
    }
}

// This system's own notification area (Wine's, under the tests) takes the icon and a
// balloon; a click on it cannot be made from here.
TEST(WindowsNotifier, TheSystemsNotificationAreaTakesTheIconAndTheBalloon) {
    auto made = desktop_notifier([](const activation&) {});
    ASSERT_TRUE(made) << made.message();
    const auto shown = show(**made, {"Dégât des eaux", "Appartement 3B", "tickets/41"});
    EXPECT_TRUE(shown) << shown.message();
}

}  // namespace
}  // namespace tavrin::notify
