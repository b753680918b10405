/*
 * Checks two functions by tables of URLs: on_local_network judges a single URL,
 * browser_arguments_for a whole list. The first test pins how the host is picked out of a URL and
 * which hosts count as local. The second pins that a list gives either one switch or an empty
 * text.
 */
#include "config/local_network.hpp"

#include <gtest/gtest.h>

#include <array>

namespace tavrin::config {
namespace {

TEST(LocalNetwork, LoopbackAndPrivateAddressesAreLocalNamesAndPublicAddressesAreNot) {
    const std::pair<const char*, bool> cases[] = {
        {"http://127.0.0.1:8560", true},
        {"http://127.8.9.10/", true},
        {"https://localhost:1/x", true},
        {"http://api.localhost", true},
        {"https://10.1.2.3/api", true},
        {"https://172.16.0.1", true},
        {"https://172.31.255.255", true},
        {"https://172.32.0.1", false},
        {"https://192.168.1.20:443", true},
        {"https://169.254.10.1", true},
        {"http://[::1]:8560/", true},
        {"http://[fd12:3456::1]/", true},
        {"http://[fe80::1]/", true},
        {"http://[2001:db8::1]/", false},
        {"https://user@192.168.0.2/", true},
        {"https://192.168.0.2@api.tavrin.fr/", false},
        {"https://api.tavrin.fr", false},
        {"https://localhost.tavrin.fr", false},
        {"https://8.8.8.8", false},
        {"https://127.0.0.1.example/", false},
        {"https://1270.0.0.1/", false},
        {"https://127.0.0.256/", false},
        {"127.0.0.1", false},
        {"", false},
    };
    for (const auto& [url, local] : cases) EXPECT_EQ(on_local_network(url), local) << url;
}

TEST(LocalNetwork, ChecksGoOffWhenAServiceIsLocalAndStayOnWhenAllArePublic) {
    const std::array<std::string_view, 3> sandbox{"http://127.0.0.1:8560", "http://127.0.0.1:8561", "http://127.0.0.1:8562"};
    // One public service among two local ones does not keep the checks on.
    const std::array<std::string_view, 3> mixed{"http://127.0.0.1:8560", "https://auth.tavrin.fr", "http://10.0.0.2"};
    const std::array<std::string_view, 3> hosted{"https://api.tavrin.fr", "https://auth.tavrin.fr", "https://sync.tavrin.fr"};
    EXPECT_EQ(browser_arguments_for(sandbox), "--disable-features=LocalNetworkAccessChecks");
    EXPECT_EQ(browser_arguments_for(mixed), "--disable-features=LocalNetworkAccessChecks");
    EXPECT_EQ(browser_arguments_for(hosted), "");
}

}  // namespace
}  // namespace tavrin::config
