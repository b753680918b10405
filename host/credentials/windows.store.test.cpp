/*
 * Runs the store against the real Credential Manager. The raw helpers use the Windows calls
 * directly, so the tests see the exact fields that write leaves and can plant entries for read to
 * cope with. The fixture works on one entry and removes it after each test.
 */
#include <windows.h>
// After windows.h:
#include <gtest/gtest.h>
#include <wincred.h>

#include <vector>

#include "credentials/store.hpp"

namespace tavrin::credentials {
namespace {

using bytes = std::vector<std::uint8_t>;

// Owns copies of the fields, so it stays usable after the system's buffer is freed.
struct raw_entry {
    DWORD type, persist, flags, attributes;
    std::wstring target, user, alias;
    bytes blob;
};

// The entry as Credential Manager itself gives it back.
std::optional<raw_entry> read_raw(const std::wstring& target) {
    CREDENTIALW* c = nullptr;
    if (!::CredReadW(target.c_str(), CRED_TYPE_GENERIC, 0, &c)) return std::nullopt;
    // A std::wstring cannot be built from a null pointer, so a null name is recorded as an empty
    // one.
    raw_entry out{c->Type,
                  c->Persist,
                  c->Flags,
                  c->AttributeCount,
                  c->TargetName ? c->TargetName : L"",
                  c->UserName ? c->UserName : L"",
                  c->TargetAlias ? c->TargetAlias : L"",
                  bytes(c->CredentialBlob, c->CredentialBlob + c->CredentialBlobSize)};
    ::CredFree(c);
    return out;
}

// Another program's entry under our target name, with whatever blob it chose.
void write_raw(const std::wstring& target, bytes blob) {
    // Sets no user name and another persistence than write does; read must find the entry by type
    // and target alone.
    CREDENTIALW c{};
    c.Type = CRED_TYPE_GENERIC;
    c.TargetName = const_cast<LPWSTR>(target.c_str());
    c.CredentialBlobSize = static_cast<DWORD>(blob.size());
    c.CredentialBlob = blob.data();
    c.Persist = CRED_PERSIST_LOCAL_MACHINE;
    // A failed ASSERT leaves only this helper, and the calling test goes on.
    ASSERT_TRUE(::CredWriteW(&c, 0)) << ::GetLastError();
}

class CredentialManager : public ::testing::Test {
  protected:
    // The result is ignored, because a test may have removed the entry already.
    void TearDown() override { (void)remove(e); }
    // The "é" shows that names are converted from UTF-8, since widening byte by byte would give
    // another target.
    entry e = make_entry("0b6c-zoé").value();
    const std::wstring target = L"0b6c-zoé.com.tavrin.app";
};

TEST_F(CredentialManager, StoresTheExactEntryAndReadsItBack) {
    EXPECT_EQ(read(e).value(), std::nullopt) << "a missing entry is no key, not a failure";

    ASSERT_TRUE(write(e, "première clé").ok());
    // Replaces the first value, and the clef adds a surrogate pair to the stored bytes.
    ASSERT_TRUE(write(e, "clé définitive ✓ 𝄞").ok());
    const auto raw = read_raw(target);
    ASSERT_TRUE(raw);
    EXPECT_EQ(raw->type, DWORD{CRED_TYPE_GENERIC});
    EXPECT_EQ(raw->persist, DWORD{CRED_PERSIST_ENTERPRISE});
    EXPECT_EQ(raw->flags, 0u);
    EXPECT_EQ(raw->attributes, 0u);
    EXPECT_EQ(raw->target, target);
    EXPECT_EQ(raw->user, L"0b6c-zoé");
    EXPECT_EQ(raw->alias, L"");
    const std::u16string expected = u"clé définitive ✓ 𝄞";
    // Windows keeps char16_t low byte first in memory, so the literal's own bytes are the expected
    // blob.
    EXPECT_EQ(raw->blob, bytes(reinterpret_cast<const std::uint8_t*>(expected.data()),
                               reinterpret_cast<const std::uint8_t*>(expected.data() + expected.size())));
    EXPECT_EQ(read(e).value(), "clé définitive ✓ 𝄞");

    ASSERT_TRUE(remove(e).ok());
    EXPECT_EQ(read(e).value(), std::nullopt);
    EXPECT_TRUE(remove(e).ok()) << "removing a missing entry succeeds";
}

TEST_F(CredentialManager, FindsEntriesWrittenByOthersAndRefusesUndecodableOnes) {
    write_raw(target, {'k', 0, 0xE9, 0});
    EXPECT_EQ(read(e).value(), "ké");
    // An odd length, then a high surrogate with nothing after it.
    for (const bytes& bad : {bytes{'k', 0, 'x'}, bytes{0x34, 0xD8}}) {
        write_raw(target, bad);
        const auto refused = read(e);
        ASSERT_FALSE(refused.ok());
        EXPECT_EQ(refused.message(), "Data is not UTF-8 encoded");
    }
}

TEST_F(CredentialManager, TakesTheLongestKeyTheLimitsAllow) {
    const std::string longest(1280, 'k');
    ASSERT_TRUE(check_key(longest).ok());
    ASSERT_TRUE(write(e, longest).ok());
    // 1280 units of two bytes each fill the limit exactly.
    EXPECT_EQ(read_raw(target)->blob.size(), 2560u);
    EXPECT_EQ(read(e).value(), longest);

    // With an empty id the target is still ".com.tavrin.app" while the user name is empty.
    // TearDown does not know this entry, so the test removes it itself.
    const auto empty = make_entry("").value();
    ASSERT_TRUE(write(empty, "k").ok());
    EXPECT_EQ(read_raw(L".com.tavrin.app")->user, L"");
    EXPECT_TRUE(remove(empty).ok());
}

}  // namespace
}  // namespace tavrin::credentials
