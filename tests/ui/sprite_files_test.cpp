/*
 * Checks the table that maps sprite names to file names within one icon folder: lookup,
 * replacement, refusal of unsuitable names and the revision number that tells of changes. The
 * table is static state shared by the whole process, so the fixture clears it after each test.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/ui/sprite_files.h"

using ui::SpriteFiles;

class SpriteFilesTest : public ::testing::Test {
protected:
    // Without this, entries would carry over into the next test and upset its counts.
    void TearDown() override { SpriteFiles::Clear(); }
};

TEST_F(SpriteFilesTest, ASpriteFindsItsFileInTheIconFolder) {
    SpriteFiles::SetDirectory("/icons");
    EXPECT_TRUE(SpriteFiles::Set("WeaponIcon_07", "knife.svg"));
    ASSERT_NE(SpriteFiles::Find("WeaponIcon_07"), nullptr);
    EXPECT_EQ(*SpriteFiles::Find("WeaponIcon_07"), "knife.svg");
    EXPECT_EQ(SpriteFiles::PathOf("WeaponIcon_07"), "/icons/knife.svg");
    // A later file replaces the first; other sprites have none.
    EXPECT_TRUE(SpriteFiles::Set("WeaponIcon_07", "pistol.svg"));
    EXPECT_EQ(SpriteFiles::PathOf("WeaponIcon_07"), "/icons/pistol.svg");
    EXPECT_EQ(SpriteFiles::Find("WeaponIcon_08"), nullptr);
    EXPECT_EQ(SpriteFiles::PathOf("WeaponIcon_08"), "");
    // Setting the same sprite twice replaced its entry, so it counts once.
    EXPECT_EQ(SpriteFiles::Count(), 1);
}

TEST_F(SpriteFilesTest, FilesThatWouldLeaveTheFolderAreRefused) {
    for (const char* file :
         {"", "../secret.svg", "a/b.svg", "a\\b.svg", ".hidden.svg", "/etc/passwd"}) {
        EXPECT_FALSE(SpriteFiles::Set("Icon", file)) << file;
    }
    // The file name is acceptable here; the empty sprite name alone causes the refusal.
    EXPECT_FALSE(SpriteFiles::Set("", "knife.svg"));
    EXPECT_EQ(SpriteFiles::Count(), 0);
    EXPECT_EQ(SpriteFiles::Find("Icon"), nullptr);
}

TEST_F(SpriteFilesTest, EveryChangeMovesTheRevision) {
    // Revisions are compared for being different, not for a step of one, so the size of the step
    // is left open.
    const int start = SpriteFiles::Revision();
    SpriteFiles::Set("A", "a.svg");
    const int afterSet = SpriteFiles::Revision();
    EXPECT_NE(afterSet, start);
    SpriteFiles::Set("B", "../b.svg");  // refused: nothing changed
    EXPECT_EQ(SpriteFiles::Revision(), afterSet);
    SpriteFiles::Clear();
    EXPECT_NE(SpriteFiles::Revision(), afterSet);
    EXPECT_EQ(SpriteFiles::Count(), 0);
}
