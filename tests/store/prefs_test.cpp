/*
 * Checks that the preference store keeps its values through saving, loading and damaged files.
 * Most tests write through one PrefsFile and read through a second one on the same path, so that
 * only what reached the disk can satisfy them. Others plant a file by hand first and look at what
 * Load keeps, warns about or moves aside. The last group goes through the static Prefs facade,
 * which finds its file under the data path set by the fixture's TestWorld and reports problems to
 * the engine log.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/engine/application.h"
#include "platform/engine/log.h"
#include "platform/store/prefs.h"
#include "platform/store/prefs_file.h"
#include "tests/support/test_world.h"

namespace fs = std::filesystem;

namespace {

// Binary mode keeps the bytes unchanged for exact comparison. A file that cannot be opened reads
// as an empty string.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream buf;
    buf << in.rdbuf();
    return buf.str();
}

// Replaces any earlier content. The stream closes on return, so a Load right after it sees the
// whole text.
void WriteFile(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

class PrefsFileTest : public ::testing::Test {
protected:
    TestWorld world;
    // Has to stay below `world`: members are initialised in declaration order, and this one asks
    // the world for its directory.
    fs::path path = fs::path(world.DataDir()) / "prefs.json";
};

TEST_F(PrefsFileTest, ValuesSurviveSaveAndLoad) {
    store::PrefsFile prefs(path.string());
    prefs.Load();
    prefs.SetInt("Clean", 999);
    // Quotes, a backslash, a non-ASCII letter and a newline in one value: each must come back
    // unchanged from the JSON text.
    prefs.SetString("Save", "{\"m_PlayerName\":\"Zoë, \\\"quoted\\\"\"}\n");
    prefs.SetInt("Negative", -42);
    ASSERT_TRUE(prefs.Save()) << prefs.Error();

    store::PrefsFile again(path.string());
    again.Load();
    EXPECT_TRUE(again.Warnings().empty());
    EXPECT_EQ(again.GetInt("Clean"), 999);
    EXPECT_EQ(again.GetInt("Negative"), -42);
    EXPECT_EQ(again.GetString("Save"), "{\"m_PlayerName\":\"Zoë, \\\"quoted\\\"\"}\n");
    EXPECT_FALSE(fs::exists(path.string() + ".tmp"));
}

TEST_F(PrefsFileTest, GetWithDefaultsHasAndDelete) {
    store::PrefsFile prefs(path.string());
    prefs.Load();
    EXPECT_EQ(prefs.GetInt("Missing", 7), 7);
    EXPECT_EQ(prefs.GetString("Missing", "none"), "none");
    prefs.SetString("FBID", "123");
    // A key holds one type; asking for the other gives the default.
    EXPECT_EQ(prefs.GetInt("FBID", -1), -1);
    EXPECT_TRUE(prefs.HasKey("FBID"));
    // Setting the other type replaces the entry: the string is gone afterwards, not kept beside
    // the number.
    prefs.SetInt("FBID", 5);
    EXPECT_EQ(prefs.GetString("FBID", "x"), "x");
    EXPECT_EQ(prefs.GetInt("FBID"), 5);
    prefs.DeleteKey("FBID");
    EXPECT_FALSE(prefs.HasKey("FBID"));
    // No expectation follows; deleting a missing key just has to go through without failing.
    prefs.DeleteKey("never there");
}

TEST_F(PrefsFileTest, DeletedKeysStayDeletedAfterSave) {
    store::PrefsFile prefs(path.string());
    prefs.SetInt("a", 1);
    prefs.SetInt("b", 2);
    ASSERT_TRUE(prefs.Save());
    prefs.DeleteKey("a");
    // The first save put "a" on disk, so this one must remove it there and not merely add or
    // update keys.
    ASSERT_TRUE(prefs.Save());
    store::PrefsFile again(path.string());
    again.Load();
    EXPECT_FALSE(again.HasKey("a"));
    EXPECT_EQ(again.GetInt("b"), 2);
}

TEST_F(PrefsFileTest, UnfinishedTemporaryFileDoesNotReplaceTheStore) {
    // What a crash between writing the temporary file and renaming it leaves behind.
    store::PrefsFile prefs(path.string());
    prefs.SetInt("Clean", 999);
    ASSERT_TRUE(prefs.Save());
    WriteFile(path.string() + ".tmp", "{\"Clean\": 1");

    store::PrefsFile again(path.string());
    again.Load();
    EXPECT_EQ(again.GetInt("Clean"), 999);
    EXPECT_TRUE(again.Warnings().empty());
    // The next save replaces the leftover.
    ASSERT_TRUE(again.Save());
    EXPECT_FALSE(fs::exists(path.string() + ".tmp"));
}

TEST_F(PrefsFileTest, FailedSaveKeepsThePreviousFile) {
    const fs::path blocked = fs::path(world.DataDir()) / "blocked";
    // A file cannot be opened for writing where a directory stands. Unlike removed permissions,
    // this also stops a test run as root.
    fs::create_directories(blocked / "prefs.json.tmp");  // a directory where the temp file goes
    store::PrefsFile prefs((blocked / "prefs.json").string());
    prefs.SetInt("a", 1);
    EXPECT_FALSE(prefs.Save());
    EXPECT_FALSE(prefs.Error().empty());
    // Nothing was saved here before, so the failed save must not leave a partial store under the
    // real name either.
    EXPECT_FALSE(fs::exists(blocked / "prefs.json"));
}

struct UnreadableCase {
    const char* name;
    const char* text;
};

class UnreadableFileTest : public PrefsFileTest,
                           public ::testing::WithParamInterface<UnreadableCase> {};

// The original bytes must survive under ".bad", and the emptied store must still be able to save
// to the normal path and load again.
TEST_P(UnreadableFileTest, IsMovedAsideAndTheStoreStartsEmpty) {
    WriteFile(path, GetParam().text);
    store::PrefsFile prefs(path.string());
    prefs.Load();
    EXPECT_FALSE(prefs.HasKey("Clean"));
    ASSERT_EQ(prefs.Warnings().size(), 1u);
    EXPECT_NE(prefs.Warnings()[0].find("moved to"), std::string::npos) << prefs.Warnings()[0];
    EXPECT_FALSE(fs::exists(path));
    EXPECT_EQ(ReadFile(path.string() + ".bad"), GetParam().text);

    prefs.SetInt("Clean", 1);
    ASSERT_TRUE(prefs.Save());
    store::PrefsFile again(path.string());
    again.Load();
    EXPECT_EQ(again.GetInt("Clean"), 1);
}

// A text cut short, valid JSON whose root is no object, and bytes that are not JSON at all. The
// names become part of the test names, where gtest allows no spaces or punctuation and no
// duplicates.
INSTANTIATE_TEST_SUITE_P(Cases, UnreadableFileTest,
                         ::testing::Values(UnreadableCase{"Truncated", "{\"Clean\": 99"},
                                           UnreadableCase{"NotAnObject", "[1, 2]"},
                                           UnreadableCase{"Binary", "\xff\xfe garbage"}),
                         [](const auto& info) { return std::string(info.param.name); });

// A value the store cannot hold falls back alone; the sign-in and profile beside it stay.
struct OddValueCase {
    const char* name;
    // Raw JSON pasted in as the value of "Sensitivity", so a string case would need its own
    // quotes.
    const char* value;
};

class OddValueTest : public PrefsFileTest, public ::testing::WithParamInterface<OddValueCase> {};

// The odd value sits last in an otherwise good object. The neighbours must load, the key must
// count as absent, and the single warning must name it.
TEST_P(OddValueTest, FallsBackAloneAndTheRestIsKept) {
    const std::string text = std::string(
                                 "{\"FBID\": \"42\", \"FBToken\": \"t.k\", \"Clean\": 999, "
                                 "\"Save\": \"{\\\"m_Coins\\\":777}\", \"Sensitivity\": ") +
                             GetParam().value + "}";
    WriteFile(path, text);
    store::PrefsFile prefs(path.string());
    prefs.Load();
    EXPECT_EQ(prefs.GetString("FBID"), "42");
    EXPECT_EQ(prefs.GetString("FBToken"), "t.k");
    EXPECT_EQ(prefs.GetInt("Clean"), 999);
    EXPECT_EQ(prefs.GetString("Save"), "{\"m_Coins\":777}");
    EXPECT_FALSE(prefs.HasKey("Sensitivity"));
    EXPECT_EQ(prefs.GetInt("Sensitivity", 5), 5);
    ASSERT_EQ(prefs.Warnings().size(), 1u);
    EXPECT_NE(prefs.Warnings()[0].find("\"Sensitivity\""), std::string::npos)
        << prefs.Warnings()[0];
    EXPECT_TRUE(fs::exists(path));  // not set aside
    EXPECT_FALSE(fs::exists(path.string() + ".bad"));
}

// 2147483648 and -2147483649 lie one step outside the 32-bit range; 18446744073709551615 is the
// largest unsigned 64-bit number and does not fit a signed one.
INSTANTIATE_TEST_SUITE_P(
    Cases, OddValueTest,
    ::testing::Values(OddValueCase{"Float", "1.5"}, OddValueCase{"AboveInt32", "2147483648"},
                      OddValueCase{"BelowInt32", "-2147483649"},
                      OddValueCase{"HugeUnsigned", "18446744073709551615"},
                      OddValueCase{"Exponent", "1e30"}, OddValueCase{"Bool", "true"},
                      OddValueCase{"Null", "null"}, OddValueCase{"List", "[1, 2]"},
                      OddValueCase{"Object", "{\"a\": 1}"}),
    [](const auto& info) { return std::string(info.param.name); });

// The counterpart to the out-of-range cases: the two outermost 32-bit values must load without a
// warning.
TEST_F(PrefsFileTest, IntLimitsAreStillInts) {
    WriteFile(path, "{\"Low\": -2147483648, \"High\": 2147483647}");
    store::PrefsFile prefs(path.string());
    prefs.Load();
    EXPECT_TRUE(prefs.Warnings().empty());
    // Written as a subtraction because 2147483648 does not fit an int, and the minus sign is only
    // applied to the finished literal.
    EXPECT_EQ(prefs.GetInt("Low"), -2147483647 - 1);
    EXPECT_EQ(prefs.GetInt("High"), 2147483647);
}

TEST_F(PrefsFileTest, FacadeLogsTheValueThatFellBack) {
    // The file must be in place before the first facade call, since that call is what loads it
    // here.
    WriteFile(path, "{\"FBID\": \"42\", \"Sensitivity\": 1.5}");
    EXPECT_EQ(store::Prefs::GetString("FBID"), "42");
    EXPECT_TRUE(engine::Log::Contains(engine::LogLevel::Warning, "\"Sensitivity\""));
}

// Each moved file gets a free name: "first" goes to prefs.json.bad, and as that is taken, "second"
// goes to prefs.json.bad1.
TEST_F(PrefsFileTest, SecondUnreadableFileDoesNotOverwriteTheFirstOneMovedAside) {
    WriteFile(path, "first");
    store::PrefsFile(path.string()).Load();
    WriteFile(path, "second");
    store::PrefsFile(path.string()).Load();
    EXPECT_EQ(ReadFile(path.string() + ".bad"), "first");
    EXPECT_EQ(ReadFile(path.string() + ".bad1"), "second");
}

TEST_F(PrefsFileTest, InMemoryStoreWritesNothing) {
    store::PrefsFile prefs("");
    prefs.SetInt("a", 1);
    EXPECT_TRUE(prefs.Save());
    EXPECT_EQ(prefs.GetInt("a"), 1);
    // TestWorld creates this directory empty, so any entry would have come from the store.
    EXPECT_TRUE(fs::is_empty(world.DataDir()));
}

TEST_F(PrefsFileTest, FacadeUsesTheDataPathAndLogsAMovedAsideFile) {
    WriteFile(path, "not json");
    EXPECT_FALSE(store::Prefs::HasKey("Save"));
    EXPECT_TRUE(engine::Log::Contains(engine::LogLevel::Warning, "moved to"));

    store::Prefs::SetString("Save", "{}");
    store::Prefs::SetInt("Clean", 999);
    ASSERT_TRUE(store::Prefs::Save());

    store::Prefs::Reset();  // a new process
    EXPECT_EQ(store::Prefs::GetString("Save"), "{}");
    EXPECT_EQ(store::Prefs::GetInt("Clean"), 999);
    store::Prefs::DeleteAll();
    EXPECT_FALSE(store::Prefs::HasKey("Clean"));
}

TEST_F(PrefsFileTest, FacadeLogsAFailedSave) {
    const fs::path blocked = fs::path(world.DataDir()) / "blocked";
    fs::create_directories(blocked / "prefs.json.tmp");
    // Open takes the directory and the facade adds the file name, so its temporary file meets the
    // directory made above.
    store::Prefs::Open(blocked.string());
    store::Prefs::SetInt("a", 1);
    EXPECT_FALSE(store::Prefs::Save());
    EXPECT_TRUE(engine::Log::Contains(engine::LogLevel::Error, "Preferences not saved"));
}

}  // namespace
