#include <gtest/gtest.h>

#include "app/SignInLink.h"

TEST(SignInLink, TokenOfEachKindOfLink) {
    const struct {
        const char* link;
        std::optional<const char*> token;
    } cases[] = {
        {"ormil://auth?token=abc123", "abc123"},
        {"ORMIL://Auth?token=x", "x"},
        {"ormil://auth?TOKEN=z", "z"},
        {"ormil://auth?x=1&token=a%2Bb%20c", "a+b c"},
        // An empty token does not hide a later one; the first usable wins.
        {"ormil://auth?token=&token=y", "y"},
        {"ormil://auth?token=first&token=second", "first"},
        {"ormil://auth?token=", std::nullopt},
        {"ormil://auth", std::nullopt},
        {"ormil://login?token=abc", std::nullopt},
        {"https://auth?token=abc", std::nullopt},
        {"auth?token=abc", std::nullopt},
        {"ormil:auth?token=abc", std::nullopt},
        {"not a url at all %%", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        const std::optional<QString> expected =
            c.token ? std::optional<QString>(QString::fromUtf8(*c.token)) : std::nullopt;
        EXPECT_EQ(extractAuthToken(QString::fromUtf8(c.link)), expected) << c.link;
    }
}

TEST(SignInLink, RedactedLinkKeepsTheShapeButNoValue) {
    const struct {
        const char* link;
        const char* logged;
    } cases[] = {
        {"ormil://login?token=secret-1", "ormil://login?token=***"},
        {"ormil://auth?token=&x=secret-2", "ormil://auth?token=***&x=***"},
        {"ormil://auth#secret-3", "ormil://auth#***"},
        {"ormil://user:secret-4@auth", "ormil://user@auth"},
        {"ormil://auth", "ormil://auth"},
    };
    for (const auto& c : cases) {
        const QString logged = redactedLink(QString::fromUtf8(c.link));
        EXPECT_EQ(logged, QString::fromUtf8(c.logged)) << c.link;
        EXPECT_FALSE(logged.contains("secret")) << c.link;
    }
}
