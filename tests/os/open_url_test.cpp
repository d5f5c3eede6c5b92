/*
 * Checks which addresses open_url() passes on to the system and what it logs when it refuses one.
 * The main test installs an opener that records addresses instead of launching anything, then runs
 * a table of cases against an allowed list. The others check that a refusal's log line stays short
 * and how https_host() extracts a host.
 */
#include "platform/os/open_url.h"

#include <gtest/gtest.h>

#include "support/test_world.h"

namespace {

struct UrlCase {
    const char* url;
    bool opens;
    const char* reason = "";  // in the refusal's log line
};

TEST(OpenUrl, OnlyHttpsOnAnAllowedHostReachesTheSystem) {
    std::vector<std::string> opened;
    const engine::UrlOpener previous = engine::set_url_opener([&](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    testing_support::LogCapture log;
    // The capitals are deliberate: with the upper-case address below they show that case is
    // ignored on both sides.
    const std::vector<std::string> allowed{"store.example.com", "Other.Example.org"};
    const UrlCase cases[] = {
        {"https://store.example.com/store/apps/details?id=a.b", true},
        {"HTTPS://STORE.example.com/x", true},
        {"https://other.example.org:8443/", true},
        {"https://store.example.com", true},
        {"http://store.example.com/", false, "only HTTPS addresses"},
        {"https://evil.example.net/", false, "the host \"evil.example.net\" is not in"},
        {"https://store.example.com.evil.net/", false, "is not in the allowed list"},
        {"https://user@store.example.com/", false, "the host must be a plain name"},
        {"https://store.example.com:x/", false, "the host must be a plain name"},
        {"https://store.example.com/a b", false, "a space or a control character"},
        {"https://store.example.com/\n", false, "a space or a control character"},
        {"https://st_ore.example.com/", false, "the host must be a plain name"},
        {"file:///etc/passwd", false, "only HTTPS addresses"},
        {"javascript:alert(1)", false, "only HTTPS addresses"},
        {"", false, "only HTTPS addresses"},
    };
    for (const UrlCase& c : cases) {
        SCOPED_TRACE(c.url);
        opened.clear();
        // Counted before the call, so that each case is judged by the lines it adds itself: none
        // if it opens, one if refused.
        const std::size_t lines = log.lines().size();
        EXPECT_EQ(engine::open_url(c.url, allowed), c.opens);
        EXPECT_EQ(opened.size(), c.opens ? 1u : 0u);
        ASSERT_EQ(log.lines().size(), lines + (c.opens ? 0 : 1)) << "a refusal is logged";
        if (!c.opens) {
            EXPECT_NE(log.lines().back().find(c.reason), std::string::npos) << log.lines().back();
            // Each refusal says only what is wrong with this address.
            if (std::string_view(c.reason) != "a space or a control character") {
                EXPECT_EQ(log.lines().back().find("space"), std::string::npos)
                    << log.lines().back();
            }
        }
    }
    // The opener refers to the local vector, so if it stayed installed, a later open_url() would
    // write to a dead object.
    engine::set_url_opener(previous);
}

TEST(OpenUrl, ARefusalQuotesAShortEscapedPrefixOfTheAddress) {
    testing_support::LogCapture log;
    // The only fault is the newline after a mebibyte of text, so the whole address has to be
    // examined although little of it is quoted.
    const std::string url = "https://store.example.com/" + std::string(1 << 20, 'a') + "\n";
    EXPECT_FALSE(engine::open_url(url, {"store.example.com"}));
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_LT(log.lines()[0].size(), 200u) << log.lines()[0].substr(0, 200);
    // The quote holds 40 characters, 26 up to the slash and 14 of the path, then the dots.
    EXPECT_NE(log.lines()[0].find("\"https://store.example.com/aaaaaaaaaaaaaa..."),
              std::string::npos)
        << log.lines()[0].substr(0, 200);
}

TEST(OpenUrl, HostOfAnAddress) {
    EXPECT_EQ(engine::https_host("https://A.b.c:443/x?y#z"), "a.b.c");
    // A query ends the host even without a slash before it.
    EXPECT_EQ(engine::https_host("https://a.b.c?q"), "a.b.c");
    EXPECT_EQ(engine::https_host("https://"), "");
    // A host with a character that is not allowed gives the same empty result as no host at all.
    EXPECT_EQ(engine::https_host("https://a_b.c/"), "");
}

}  // namespace
