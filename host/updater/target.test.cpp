/*
 * Checks the target names and their order, the filling of URL variables in plain and
 * percent-encoded form, and which URLs count as https.
 */
#include "updater/target.hpp"

#include <gtest/gtest.h>

namespace tavrin::updater {
namespace {

TEST(Target, NamesKindFirstThenSystemAndProcessor) {
    EXPECT_EQ(target_names({"linux", "x86_64", "appimage"}),
              (std::vector<std::string>{"linux-x86_64-appimage", "linux-x86_64"}));
    EXPECT_EQ(target_names({"windows", "x86_64", "msi"}),
              (std::vector<std::string>{"windows-x86_64-msi", "windows-x86_64"}));
}

TEST(Target, FillsEndpointVariablesInEverySpelling) {
    const platform p{"linux", "x86_64", "appimage"};
    // Besides full replacement, the cases cover what must stay as written: unknown names, a
    // variable lacking a closing brace and one cut off at the end. In "{{{{target}}}}" only the
    // inner variable is replaced, leaving the outer braces.
    const struct {
        const char* url;
        const char* filled;
    } cases[] = {
        {"https://h/tavrin-downloads/latest/update.json",
         "https://h/tavrin-downloads/latest/update.json"},
        {"https://h/{{target}}/{{arch}}/{{current_version}}?kind={{bundle_type}}",
         "https://h/linux/x86_64/0.1.1?kind=appimage"},
        {"https://h/%7B%7Btarget%7D%7D-%7b%7barch%7d%7d/%7B%7Bcurrent_version%7D%7D"
         "/%7B%7Bbundle_type%7D%7D",
         "https://h/linux-x86_64/0.1.1/appimage"},
        {"https://h/{{unknown}}/{{target}/%7B%7Btarget",
         "https://h/{{unknown}}/{{target}/%7B%7Btarget"},
        {"https://h/{{{{target}}}}", "https://h/{{linux}}"},
    };
    for (const auto& c : cases) EXPECT_EQ(fill_url_variables(c.url, p, "0.1.1"), c.filled);
}

TEST(Target, OnlyHttpsEndpointsAreSecure) {
    for (const char* url : {"https://h/u.json", "HTTPS://h/u.json"}) EXPECT_TRUE(is_https(url));
    // "https:/h" is as long as the expected prefix and differs only in its eighth character, so
    // the comparison itself has to refuse it.
    for (const char* url : {"http://h/u.json", "file:///u.json", "https:/h", "", "ftp://h"})
        EXPECT_FALSE(is_https(url)) << url;
}

}  // namespace
}  // namespace tavrin::updater
