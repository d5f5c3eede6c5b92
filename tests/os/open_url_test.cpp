/*
 * Swaps the system opener for a lambda that records each address, then runs a table of URLs
 * through open_url(). A case passes only if the return value, the number of addresses handed on
 * and the number of new log lines agree. A second test checks the host parser, https_host(), on
 * its own.
 */
#include "platform/os/open_url.h"

#include <gtest/gtest.h>

#include "support/test_world.h"

namespace {

struct UrlCase {
    const char* url;
    bool opens;
};

TEST(OpenUrl, OnlyHttpsOnAnAllowedHostReachesTheSystem) {
    std::vector<std::string> opened;
    // The lambda refers to locals of this test, so the previous opener has to be put back before
    // they go. The loop uses EXPECT, not ASSERT, so a failed case still reaches that line.
    const engine::UrlOpener previous = engine::set_url_opener([&](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    testing_support::LogCapture log;
    // The capitals check that an entry matches whatever its case.
    const std::vector<std::string> allowed{"store.example.com", "Other.Example.org"};
    const UrlCase cases[] = {
        {"https://store.example.com/store/apps/details?id=a.b", true},
        {"HTTPS://STORE.example.com/x", true},
        {"https://other.example.org:8443/", true},
        {"https://store.example.com", true},
        {"http://store.example.com/", false},
        {"https://evil.example.net/", false},
        {"https://store.example.com.evil.net/", false},
        {"https://user@store.example.com/", false},
        {"https://store.example.com:x/", false},
        {"https://store.example.com/a b", false},
        {"https://store.example.com/\n", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"", false},
    };
    for (const UrlCase& c : cases) {
        SCOPED_TRACE(c.url);
        opened.clear();
        // The capture keeps growing across cases, so only the difference counts.
        const std::size_t lines = log.lines().size();
        EXPECT_EQ(engine::open_url(c.url, allowed), c.opens);
        EXPECT_EQ(opened.size(), c.opens ? 1u : 0u);
        EXPECT_EQ(log.lines().size(), lines + (c.opens ? 0 : 1)) << "a refusal is logged";
    }
    engine::set_url_opener(previous);
}

TEST(OpenUrl, HostOfAnAddress) {
    EXPECT_EQ(engine::https_host("https://A.b.c:443/x?y#z"), "a.b.c");
    EXPECT_EQ(engine::https_host("https://a.b.c?q"), "a.b.c");
    EXPECT_EQ(engine::https_host("https://"), "");
    EXPECT_EQ(engine::https_host("https://a_b.c/"), "");
}

}  // namespace
