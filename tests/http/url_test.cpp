#include "platform/http/url.h"

#include <gtest/gtest.h>

namespace {

TEST(EscapeQueryValue, KeepsUnreservedAndEncodesTheRest) {
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"1234567890", "1234567890"},
        {"Az09-._~", "Az09-._~"},
        {"a&b=c", "a%26b%3Dc"},
        {"id#frag", "id%23frag"},
        {"with space", "with%20space"},
        {"100%", "100%25"},
        {"a/b?c+d", "a%2Fb%3Fc%2Bd"},
        {"\xC3\xA9", "%C3%A9"},  // UTF-8 bytes one by one, upper-case hex
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(http::EscapeQueryValue(c.in), c.out) << c.in;
}

TEST(Origin, NormalisesSchemeHostAndDefaultPort) {
    struct Case {
        const char* url;
        const char* origin;
    };
    const Case cases[] = {
        {"http://127.0.0.1:8080/api/QV_GetUser?FBID=1", "http://127.0.0.1:8080"},
        {"HTTP://Api.Example.COM/api/", "http://api.example.com"},
        {"http://host:80/x", "http://host"},
        {"https://host:443", "https://host"},
        {"https://host:8443/", "https://host:8443"},
        {"http://api.host@evil.example/", "http://evil.example"},
        {"http://[::1]:8080/a", "http://[::1]:8080"},
        {"http://host?x=1", "http://host"},
        {"ftp://host/file", ""},
        {"file:///etc/passwd", ""},
        {"not a url", ""},
        {"http://host:8x/", ""},
        {"http:///path", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(http::Origin(c.url), c.origin) << c.url;
}

TEST(PathAndQuery, SplitsOffTheServer) {
    EXPECT_EQ(http::PathAndQuery("http://h:1/api/QV_GetUser?FBID=7#x"), "/api/QV_GetUser?FBID=7");
    EXPECT_EQ(http::PathAndQuery("http://h"), "/");
    EXPECT_EQ(http::PathAndQuery("http://h?x=1"), "/?x=1");
    EXPECT_EQ(http::PathAndQuery("relative/path"), "");
    EXPECT_EQ(http::WithoutQuery("http://h/a?FBID=secret"), "http://h/a");
}

}  // namespace
