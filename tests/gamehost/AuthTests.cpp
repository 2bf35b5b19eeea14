/*
 * Checks which account ids are accepted, how a signed token is verified and where the signing
 * secret comes from. The token tests pass the current time in as an argument, so expiry is tested
 * without waiting. The secret tests work in a fresh directory and cover three sources in order: a
 * named file, then the environment value, then a file generated on first use.
 */
#include <sys/stat.h>

#include <fstream>

#include "tests/gamehost/TestHost.h"

namespace gamehost::test {
namespace {

const TimePoint kNow(std::chrono::seconds(1798280430));

TEST(AuthTest, IdAlphabet) {
    // The 64 character id here and the 65 character one below pin the length limit from both
    // sides.
    const std::vector<std::string> good = {"a", "123456789012345", "A.b-c_d", std::string(64, 'x')};
    for (const auto& id : good) EXPECT_TRUE(IsValidId(id)) << id;
    const std::vector<std::string> bad = {
        "", "a b", "a/b", "a%2F", "é", "a\n", std::string(65, 'x')};
    for (const auto& id : bad) EXPECT_FALSE(IsValidId(id)) << id;
}

TEST(AuthTest, TokenVerifiesOnlyAsIssued) {
    TokenSigner signer(kTestSecret, std::chrono::hours(1));
    const std::string token = signer.Issue("a.b.c", kNow);
    // The id has dots of its own, so the token can't be split at its first dot.
    EXPECT_EQ(signer.Verify(token, kNow), "a.b.c");
    EXPECT_EQ(signer.Verify(token, kNow + std::chrono::minutes(59)), "a.b.c");
    // The end of the lifetime is exclusive: 59 minutes passes, exactly one hour does not.
    EXPECT_FALSE(signer.Verify(token, kNow + std::chrono::hours(1)));

    std::string otherId = token;
    otherId.replace(0, 5, "a.b.d");
    EXPECT_FALSE(signer.Verify(otherId, kNow));
    std::string longer = token;
    // The expiry is 1798280430 + 3600 = 1798284030, so ".17" finds its start and the first digit
    // turns it into 2798284030.
    longer.replace(token.find(".17") + 1, 1, "2");  // pushes the expiry out
    EXPECT_FALSE(signer.Verify(longer, kNow));
    EXPECT_FALSE(signer.Verify(token.substr(0, token.size() - 1), kNow));
    EXPECT_FALSE(TokenSigner("some-other-secret-123", std::chrono::hours(1)).Verify(token, kNow));
    for (const char* bad : {"", ".", "..", "a..", "a.x.y", "a.1"})
        EXPECT_FALSE(signer.Verify(bad, kNow)) << bad;
}

TEST(AuthTest, GeneratedSecretIsPrivateAndKept) {
    TempDir dir;
    std::string error;
    const std::string path = dir / "g.db.secret";
    const std::string first = LoadSecret("", nullptr, path, error);
    ASSERT_FALSE(first.empty()) << error;
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // A second call has to read the kept file, since a new secret would void the tokens already
    // issued.
    EXPECT_EQ(LoadSecret("", nullptr, path, error), first);
    // An empty environment value counts as unset.
    EXPECT_EQ(LoadSecret("", "", path, error), first);
}

TEST(AuthTest, SecretFromFileOrEnvironment) {
    TempDir dir;
    std::ofstream(dir / "secret") << "file-secret-0123456789\n";
    std::string error;
    // The named file wins over the environment, and its trailing newline is not part of the
    // secret.
    EXPECT_EQ(LoadSecret(dir / "secret", "env-secret-0123456789", dir / "gen", error),
              "file-secret-0123456789");
    EXPECT_EQ(LoadSecret("", "env-secret-0123456789", dir / "gen", error), "env-secret-0123456789");
    EXPECT_FALSE(std::filesystem::exists(dir / "gen"));

    // A secret that is too short is an error and does not fall back to generating one.
    EXPECT_EQ(LoadSecret("", "short", dir / "gen", error), "");
    EXPECT_FALSE(error.empty());
    // Cleared so that the next check can't pass on the message left by this one.
    error.clear();
    EXPECT_EQ(LoadSecret(dir / "missing", nullptr, dir / "gen", error), "");
    EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace gamehost::test
