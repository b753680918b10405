// The installer package (deploy/windows/tavrin.wxs) under Windows Installer, through the
// stand-in program packed in this version and as the next release (see CMakeLists.txt).
#include <windows.h>
// After windows.h:
#include <gtest/gtest.h>
#include <knownfolders.h>
#include <msi.h>
#include <shlobj.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "core/paths.hpp"
#include "core/windows.wide.hpp"

namespace tavrin::updater {
namespace {

namespace fs = std::filesystem;

// Fixed for the product's whole life: a package under another upgrade code would install
// beside the older version instead of replacing it.
constexpr wchar_t upgrade_code[] = L"{7C0E4B1A-3D52-4F7E-9A61-2B8D5E0F4C93}";

fs::path here() {
    wchar_t path[MAX_PATH];
    return fs::path(std::wstring(path, ::GetModuleFileNameW(nullptr, path, MAX_PATH))).parent_path();
}

fs::path package(const char* version) { return here() / (L"TAVRIN-" + *wide::from_utf8(version) + L"-x64.msi"); }

fs::path known_folder(REFKNOWNFOLDERID id) {
    PWSTR raw = nullptr;
    fs::path p;
    if (SUCCEEDED(::SHGetKnownFolderPath(id, 0, nullptr, &raw))) p = raw;
    ::CoTaskMemFree(raw);
    return p;
}

// msiexec with `arguments`, waited for: its exit code.
DWORD msiexec(const std::wstring& arguments) {
    wchar_t system[MAX_PATH];
    ::GetSystemDirectoryW(system, MAX_PATH);
    std::wstring line = L"\"" + std::wstring(system) + L"\\msiexec.exe\" " + arguments;
    STARTUPINFOW startup{sizeof startup};
    PROCESS_INFORMATION child{};
    if (!::CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &child))
        return ::GetLastError();
    ::WaitForSingleObject(child.hProcess, 120000);
    DWORD status = 1;
    ::GetExitCodeProcess(child.hProcess, &status);
    ::CloseHandle(child.hThread);
    ::CloseHandle(child.hProcess);
    return status;
}

struct product {
    std::wstring code;
    std::wstring version;
    bool for_this_user;  // installed for this user alone, not for the machine
};

std::wstring product_info(const std::wstring& code, const wchar_t* property) {
    wchar_t value[64];
    DWORD size = 64;
    return ::MsiGetProductInfoW(code.c_str(), property, value, &size) == ERROR_SUCCESS ? value : L"";
}

bool installed_for_this_user(const std::wstring& code) {
    wchar_t value[64];
    DWORD size = 64;
    return ::MsiGetProductInfoExW(code.c_str(), nullptr, MSIINSTALLCONTEXT_USERUNMANAGED, L"VersionString", value,
                                  &size) == ERROR_SUCCESS;
}

std::vector<product> installed() {
    std::vector<product> found;
    wchar_t code[39];
    for (DWORD i = 0; ::MsiEnumRelatedProductsW(upgrade_code, 0, i, code) == ERROR_SUCCESS; ++i)
        found.push_back({code, product_info(code, L"VersionString"), installed_for_this_user(code)});
    return found;
}

// Where the shortcut leads, or nothing when it cannot be read.
fs::path shortcut_target(const fs::path& link) {
    fs::path target;
    IShellLinkW* shell_link = nullptr;
    if (FAILED(::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                  reinterpret_cast<void**>(&shell_link))))
        return target;
    IPersistFile* file = nullptr;
    if (SUCCEEDED(shell_link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
        wchar_t path[MAX_PATH];
        if (SUCCEEDED(file->Load(link.c_str(), STGM_READ)) &&
            SUCCEEDED(shell_link->GetPath(path, MAX_PATH, nullptr, 0)))
            target = path;
        file->Release();
    }
    shell_link->Release();
    return target;
}

std::string read_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The runs the stand-in recorded, waited for until `expected` is among them.
bool recorded(const fs::path& runs, const std::string& expected) {
    for (int i = 0; i < 600; ++i) {
        if (read_file(runs).find(expected) != std::string::npos) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

class InstallerPackage : public ::testing::Test {
  protected:
    // The test installs and removes the product: on a machine where it is installed already
    // (not the throwaway Wine prefix of scripts/test-windows), it leaves it alone.
    void SetUp() override {
        ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        if (!installed().empty()) {
            owned_ = false;
            GTEST_SKIP() << "TAVRIN is installed here: the installer test runs where it is not";
        }
        fs::remove(runs);
    }
    void TearDown() override {
        if (owned_)
            for (const auto& p : installed()) msiexec(L"/x " + p.code + L" /qn");
        fs::remove(runs);
        fs::remove(user_file);
        ::CoUninitialize();
    }
    const fs::path program_dir = known_folder(FOLDERID_LocalAppData) / L"Programs" / L"TAVRIN";
    const fs::path program = program_dir / L"tavrin.exe";
    const fs::path shortcut = known_folder(FOLDERID_Programs) / L"TAVRIN.lnk";
    const fs::path data = paths::user_data_dir();
    const fs::path runs = data / L"standin-runs.txt";
    const fs::path user_file = data / L"installer-test-user-file.txt";

  private:
    bool owned_ = true;
};

TEST_F(InstallerPackage, InstallsForTheUserUpgradesRelaunchesAndUninstallsKeepingTheData) {
    const std::wstring current = *wide::from_utf8(TAVRIN_STANDIN_CURRENT), next = *wide::from_utf8(TAVRIN_STANDIN_NEXT);
    const std::string installed_program = *wide::to_utf8(program.native());

    ASSERT_EQ(msiexec(L"/i \"" + package(TAVRIN_STANDIN_CURRENT).native() + L"\" /qn"), 0u);
    auto products = installed();
    ASSERT_EQ(products.size(), 1u);
    EXPECT_EQ(products[0].version, current);
    EXPECT_TRUE(products[0].for_this_user);
    EXPECT_TRUE(fs::is_regular_file(program));
    EXPECT_TRUE(fs::equivalent(shortcut_target(shortcut), program)) << shortcut_target(shortcut);
    std::ofstream(user_file) << "the user's own";

    // The update's relaunch: the newer package replaces the older one, then starts the program.
    ASSERT_EQ(msiexec(L"/i \"" + package(TAVRIN_STANDIN_NEXT).native() + L"\" /qn AUTOLAUNCHAPP=True LAUNCHAPPARGS=--from-update"), 0u);
    products = installed();
    ASSERT_EQ(products.size(), 1u);
    EXPECT_EQ(products[0].version, next);
    EXPECT_TRUE(recorded(runs, TAVRIN_STANDIN_NEXT " " + installed_program + " --from-update")) << read_file(runs);
    EXPECT_EQ(read_file(runs).find(TAVRIN_STANDIN_CURRENT " "), std::string::npos) << "the older version ran";
    for (const auto* beside : {L"WebView2Loader.dll", L"WebView2-LICENSE.txt", L"WebView2-NOTICE.txt"})
        EXPECT_TRUE(fs::is_regular_file(program_dir / beside)) << *wide::to_utf8(beside);

    // An older package does not replace a newer one.
    EXPECT_NE(msiexec(L"/i \"" + package(TAVRIN_STANDIN_CURRENT).native() + L"\" /qn"), 0u);
    ASSERT_EQ(installed().size(), 1u);
    EXPECT_EQ(installed()[0].version, next);

    ASSERT_EQ(msiexec(L"/x " + products[0].code + L" /qn"), 0u);
    EXPECT_TRUE(installed().empty());
    EXPECT_FALSE(fs::exists(program_dir));
    EXPECT_FALSE(fs::exists(shortcut));
    EXPECT_EQ(read_file(user_file), "the user's own");
}

}  // namespace
}  // namespace tavrin::updater
