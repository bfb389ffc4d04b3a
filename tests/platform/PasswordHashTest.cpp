// Salted password hashes: the text never shows, each hash has its own salt, and only a
// well-formed hash is accepted.
#include <gtest/gtest.h>

#include <string>

#include "platform/PasswordHash.h"

namespace zx::test_PasswordHashTest {

namespace {

// The same text is hashed twice. The two results differ, yet each one matches the text, so a hash
// has to be checked with PasswordMatches and cannot be compared with a fresh one.
TEST(PasswordHash, EachHashHasItsOwnSaltAndMatchesOnlyItsExactText) {
    const std::string a = HashPassword("Rw6%kB2!xZ8&nQ");
    const std::string b = HashPassword("Rw6%kB2!xZ8&nQ");
    ASSERT_TRUE(IsPasswordHash(a));
    // rfind with position 0 can match only at the start, which makes it a prefix test.
    EXPECT_EQ(a.rfind("$y$", 0), 0u);
    EXPECT_NE(a, b);
    EXPECT_EQ(a.find("Rw6"), std::string::npos);
    EXPECT_TRUE(PasswordMatches("Rw6%kB2!xZ8&nQ", a));
    EXPECT_TRUE(PasswordMatches("Rw6%kB2!xZ8&nQ", b));
    // Near misses: another case, the last character missing, and no text at all.
    EXPECT_FALSE(PasswordMatches("rw6%kB2!xZ8&nQ", a));
    EXPECT_FALSE(PasswordMatches("Rw6%kB2!xZ8&n", a));
    EXPECT_FALSE(PasswordMatches("", a));
    // 8-bit text hashes as its bytes.
    const std::string high = HashPassword("caf\xe9");
    EXPECT_TRUE(PasswordMatches("caf\xe9", high));
    EXPECT_FALSE(PasswordMatches("cafe", high));
}

TEST(PasswordHash, StringsThatAreNotHashesMatchNothing) {
    const std::string good = HashPassword("x");
    // Most are damaged in one place: a foreign prefix, the last character replaced by "$", a field
    // added, or spaces inside.
    for (const std::string& bad : {std::string(), std::string("x"), std::string("$y$"), std::string("$6$abc$def"),
                                   good.substr(0, good.size() - 1) + "$", good + "$extra", std::string("*0"),
                                   std::string("$y$j9T$salt$ha sh with spaces in it")}) {
        EXPECT_FALSE(IsPasswordHash(bad)) << bad;
        EXPECT_FALSE(PasswordMatches("x", bad)) << bad;
    }
    // The untouched hash still matches, so the refusals above come from the damage.
    EXPECT_TRUE(PasswordMatches("x", good));
}

} // namespace

} // namespace zx::test_PasswordHashTest
