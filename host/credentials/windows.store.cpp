/*
 * Keeps each key as one generic credential in Credential Manager, looked up by its target name,
 * with the key id as the user name. Keys pass through encode_blob on the way in and decode_blob on
 * the way out, and the buffers with the encoded bytes are zeroed before they are freed. A missing
 * credential is an ordinary outcome for read and remove; other error codes get their text from
 * windows_store_failure.
 */
#include <windows.h>
// After windows.h:
#include <wincred.h>

#include <memory>

#include "core/windows.wide.hpp"
#include "credentials/blob.hpp"
#include "credentials/store.hpp"
#include "credentials/store_error.hpp"

namespace tavrin::credentials {
namespace {

// Never read back; names the writer for whoever looks at the entry.
constexpr wchar_t comment[] = L"tavrin credentials " TAVRIN_VERSION;

// The credential and its blob come from CredReadW as one allocation, so one CredFree releases
// both, and the blob must be zeroed before it.
struct cred_free {
    void operator()(CREDENTIALW* c) const {
        if (c->CredentialBlob) ::SecureZeroMemory(c->CredentialBlob, c->CredentialBlobSize);
        ::CredFree(c);
    }
};

// The entry's names as the store takes them. make_entry refused texts with a NUL, and
// bridge texts are valid UTF-8.
struct wide_names {
    std::wstring target, user;
};
wide_names names_of(const entry& e) {
    return {wide::from_utf8(e.target).value_or(L""), wide::from_utf8(e.account).value_or(L"")};
}

}  // namespace

result<std::optional<std::string>> read(const entry& e) {
    const auto names = names_of(e);
    CREDENTIALW* found = nullptr;
    if (!::CredReadW(names.target.c_str(), CRED_TYPE_GENERIC, 0, &found)) {
        const DWORD code = ::GetLastError();
        if (code == ERROR_NOT_FOUND) return std::optional<std::string>{};
        return windows_store_failure(code);
    }
    // Owned from here on, so the blob is zeroed and freed when decoding fails too.
    const std::unique_ptr<CREDENTIALW, cred_free> held(found);
    auto text = decode_blob({found->CredentialBlob, found->CredentialBlobSize});
    if (!text) return text.take_error();
    return std::optional<std::string>{std::move(*text)};
}

result<void> write(const entry& e, const std::string& key) {
    // Not const, as CREDENTIALW takes writable pointers. It points into these locals, which must
    // stay alive and unchanged until CredWriteW returns.
    auto names = names_of(e);
    std::wstring alias;
    auto blob = encode_blob(key);
    CREDENTIALW credential{};
    credential.Flags = 0;
    credential.Type = CRED_TYPE_GENERIC;
    credential.TargetName = names.target.data();
    credential.Comment = const_cast<LPWSTR>(comment);
    // check_key has held the encoded key to 2560 bytes, so the narrowing loses nothing.
    credential.CredentialBlobSize = static_cast<DWORD>(blob.size());
    credential.CredentialBlob = blob.data();
    // Outlives the logon session and can follow a roaming user profile.
    credential.Persist = CRED_PERSIST_ENTERPRISE;
    credential.AttributeCount = 0;
    credential.Attributes = nullptr;
    credential.TargetAlias = alias.data();
    credential.UserName = names.user.data();
    const bool written = ::CredWriteW(&credential, 0);
    // Taken before anything else runs, since a later system call could overwrite it. It means
    // something only when the write failed.
    const DWORD code = ::GetLastError();
    ::SecureZeroMemory(blob.data(), blob.size());
    if (!written) return windows_store_failure(code);
    return {};
}

// Credential Manager has no connection to open.
void prepare() {}

result<void> remove(const entry& e) {
    const auto names = names_of(e);
    if (::CredDeleteW(names.target.c_str(), CRED_TYPE_GENERIC, 0)) return {};
    const DWORD code = ::GetLastError();
    if (code == ERROR_NOT_FOUND) return {};
    return windows_store_failure(code);
}

}  // namespace tavrin::credentials
