/*
 * Checks a store of int and float values that is kept as one JSON file with an "int" and a "float"
 * object. Changes stay in memory until Update, which is given the time in seconds, finds a write
 * due, or until Flush writes them at once. A file that does not parse or holds a wrong type is
 * moved aside whole and the store starts empty. Many checks read the file directly or open a
 * second store on it, so that what they compare has been through the disk.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <vector>

#include "engine/AtomicFile.h"
#include "engine/PrefsStore.h"

namespace fs = std::filesystem;

namespace {

class StorePrefsTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        _dir = fs::temp_directory_path() /
               ("hexhive-prefs-" + std::string(info->name()) + "-" + std::to_string(::getpid()));
        fs::remove_all(_dir);
        fs::create_directories(_dir);
        _file = _dir / "prefs.json";
    }
    void TearDown() override { fs::remove_all(_dir); }

    nlohmann::json ReadJson() const { return nlohmann::json::parse(engine::ReadWholeFile(_file).value()); }
    // The existence check comes first because ReadJson throws when there is no file to read.
    bool FileHasInt(const std::string& key) const {
        return fs::exists(_file) && ReadJson()["int"].contains(key);
    }
    std::vector<fs::path> CorruptFiles() const {
        std::vector<fs::path> found;
        for (const auto& entry : fs::directory_iterator(_dir)) {
            // rfind with position 0 can match at the start alone, which makes it a prefix test.
            if (entry.path().filename().string().rfind("prefs.json.corrupt-", 0) == 0) found.push_back(entry.path());
        }
        return found;
    }

    fs::path _dir;
    fs::path _file;
};

TEST_F(StorePrefsTest, ValuesSurviveAReopen) {
    {
        engine::PrefsStore prefs;
        prefs.Open(_file);
        prefs.SetInt("level", 3);
        prefs.SetInt("audio", 1);
        prefs.SetInt("negative", -2147483647 - 1);
        prefs.SetFloat("TotalCoin", 1234.56f);
        prefs.SetFloat("small", 0.1f);
        prefs.SetInt("gone", 9);
        prefs.DeleteKey("gone");
        ASSERT_TRUE(prefs.Flush());
    }
    const nlohmann::json root = ReadJson();
    EXPECT_EQ(root["int"]["level"], 3);
    EXPECT_TRUE(root["float"].contains("TotalCoin"));

    engine::PrefsStore prefs;
    prefs.Open(_file);
    EXPECT_EQ(prefs.GetInt("level", 0), 3);
    EXPECT_EQ(prefs.GetInt("audio", 0), 1);
    EXPECT_EQ(prefs.GetInt("negative", 0), -2147483647 - 1);
    // Compared for exact equality: the decimal text in the file must give back the very same
    // float.
    EXPECT_EQ(prefs.GetFloat("TotalCoin", 0.0f), 1234.56f);
    EXPECT_EQ(prefs.GetFloat("small", 0.0f), 0.1f);
    EXPECT_FALSE(prefs.HasKey("gone"));
    EXPECT_EQ(prefs.GetInt("PriceHexLvl", 1), 1);
    EXPECT_EQ(prefs.GetFloat("absent", 7.5f), 7.5f);
    EXPECT_TRUE(CorruptFiles().empty());
}

TEST_F(StorePrefsTest, AKeyHoldsOneTypeAtATime) {
    engine::PrefsStore prefs;
    prefs.SetFloat("k", 2.5f);
    prefs.SetInt("k", 4);
    // Setting the int removed the float, so the default comes back instead of 4 converted to a
    // float.
    EXPECT_EQ(prefs.GetFloat("k", -1.0f), -1.0f);
    EXPECT_EQ(prefs.GetInt("k", -1), 4);
    prefs.DeleteAll();
    EXPECT_FALSE(prefs.HasKey("k"));
}

TEST_F(StorePrefsTest, UpdateWritesAtMostOnceASecond) {
    engine::PrefsStore prefs;
    prefs.Open(_file);
    // The test supplies the time, so the one-second rule is checked without waiting.
    prefs.Update(0.0);
    EXPECT_FALSE(fs::exists(_file)) << "nothing changed, nothing to write";

    prefs.SetInt("a", 1);
    prefs.Update(0.5);
    ASSERT_TRUE(FileHasInt("a")) << "the first change is written at the next frame";

    prefs.SetInt("b", 2);
    // The last write was at 0.5. At 0.9 and 1.4 just 0.4 and 0.9 seconds have passed, so b and c
    // wait; at 1.5 the full second is reached and both go out in one write.
    prefs.Update(0.9);
    prefs.SetInt("c", 3);
    prefs.Update(1.4);
    EXPECT_FALSE(FileHasInt("b"));
    EXPECT_FALSE(FileHasInt("c"));
    prefs.Update(1.5);
    EXPECT_TRUE(FileHasInt("b"));
    EXPECT_TRUE(FileHasInt("c"));

    // Without changes no further write happens, however much time passes.
    fs::remove(_file);
    prefs.Update(5.0);
    EXPECT_FALSE(fs::exists(_file));
}

TEST_F(StorePrefsTest, FlushWritesAtOnceAndOnlyWhenChanged) {
    engine::PrefsStore prefs;
    prefs.Open(_file);
    prefs.SetInt("a", 1);
    prefs.Update(10.0);
    prefs.SetInt("b", 2);
    prefs.Update(10.2);
    EXPECT_FALSE(FileHasInt("b"));
    ASSERT_TRUE(prefs.Flush());
    EXPECT_TRUE(FileHasInt("b"));

    fs::remove(_file);
    // Flush reports success when there is nothing to write, and does not recreate the file.
    EXPECT_TRUE(prefs.Flush());
    prefs.SetInt("b", 2);  // the same value is no change
    prefs.Update(20.0);
    EXPECT_FALSE(fs::exists(_file));
}

TEST_F(StorePrefsTest, FailedWriteKeepsValuesAndRetries) {
    const fs::path folder = _dir / "later";
    engine::PrefsStore prefs;
    prefs.Open(folder / "prefs.json");
    prefs.SetInt("Tutor", 1);

    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(prefs.Flush());
    prefs.Update(3.0);
    const std::string err = ::testing::internal::GetCapturedStderr();
    // Flush and Update have both run without the folder, yet a run of failures is reported once.
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_EQ(prefs.GetInt("Tutor", 0), 1);

    fs::create_directories(folder);
    // No value is set again: the failed change is still pending and goes out now that the folder
    // exists.
    prefs.Update(4.5);
    engine::PrefsStore reopened;
    reopened.Open(folder / "prefs.json");
    EXPECT_EQ(reopened.GetInt("Tutor", 0), 1);
}

TEST_F(StorePrefsTest, BadFileIsKeptAsideAndAFreshOneIsWritten) {
    // 4294967296 is 2^32, which would become 0 if cut to 32 bits. 1e300 fits a double but not a
    // float, whose largest value is about 3.4e38, and 1e999 fits neither.
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"not JSON", "coins=12"},
        {"truncated", "{\"int\": {\"level\": 2"},
        {"empty", ""},
        {"top-level array", "[1, 2]"},
        {"string under int", R"({"int": {"level": "2"}})"},
        {"fraction under int", R"({"int": {"level": 2.5}})"},
        {"int too large", R"({"int": {"level": 4294967296}})"},
        {"number beyond a double", R"({"float": {"TotalCoin": 1e999}})"},
        {"bool under float", R"({"float": {"TotalCoin": true}})"},
        {"float too large", R"({"float": {"TotalCoin": 1e300}})"},
        {"int not an object", R"({"int": [1], "float": {}})"},
        {"float not an object", R"({"int": {}, "float": 3})"},
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        // Each case starts from an empty folder, so the one file found set aside belongs to this
        // case.
        fs::remove_all(_dir);
        fs::create_directories(_dir);
        std::ofstream(_file, std::ios::binary) << bytes;

        engine::PrefsStore prefs;
        ::testing::internal::CaptureStderr();
        prefs.Open(_file);
        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;

        const std::vector<fs::path> aside = CorruptFiles();
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(engine::ReadWholeFile(aside[0]), bytes);
        EXPECT_FALSE(fs::exists(_file));
        EXPECT_FALSE(prefs.HasKey("level"));
        EXPECT_FALSE(prefs.HasKey("TotalCoin"));

        prefs.SetInt("level", 5);
        ASSERT_TRUE(prefs.Flush());
        engine::PrefsStore reopened;
        reopened.Open(_file);
        EXPECT_EQ(reopened.GetInt("level", 0), 5);
        EXPECT_EQ(CorruptFiles().size(), 1u);
        EXPECT_EQ(engine::ReadWholeFile(aside[0]), bytes);
    }
}

// The store writes its text itself (so a write allocates nothing): it must be the very bytes the
// JSON library writes for the same values, odd keys and awkward floats included.
TEST_F(StorePrefsTest, FileTextIsTheJsonLibrarysOwn) {
    using Ints = std::map<std::string, int>;
    using Floats = std::map<std::string, float>;
    const auto expected = [](const Ints& ints, const Floats& floats) {
        nlohmann::json root = {{"int", nlohmann::json::object()}, {"float", nlohmann::json::object()}};
        for (const auto& [key, value] : ints) root["int"][key] = value;
        for (const auto& [key, value] : floats) root["float"][key] = value;
        // One space of indent, UTF-8 left unescaped, invalid bytes replaced instead of throwing.
        // The library holds a float as a double, so 0.1f comes out as 0.10000000149011612.
        return root.dump(1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    };
    std::map<std::string, int> ints = {{"", 0},
                                       {"level", 3},
                                       {"min", INT_MIN},
                                       {"max", INT_MAX},
                                       {"quote\"back\\slash", -1},
                                       {"tab\tnew\nline\x01", 7},
                                       {"Fleur \xc3\xa9t\xc3\xa9", 2},
                                       {"bad \xff\xfe utf8", 5}};
    std::map<std::string, float> floats = {
        {"TotalCoin", 1234.56f},    {"small", 0.1f},  {"zero", 0.f},     {"minusZero", -0.f},   {"tiny", 1e-45f},
        {"huge", 3.4028235e38f},    {"whole", 1e15f}, {"wholer", 1e16f}, {"third", -1.f / 3.f}, {"milli", 0.001f},
        {"tenThousandth", 0.0001f}, {"\x7f", 2.5f}};
    // The fixed seed gives the same 400 bit patterns on each run, so a failure can be repeated.
    std::mt19937 rng(11);
    for (int i = 0; i < 400; ++i) {
        std::uint32_t bits = static_cast<std::uint32_t>(rng());
        float f;
        std::memcpy(&f, &bits, sizeof f);
        // Random bits can form an infinity or a NaN, which JSON has no number for.
        if (std::isfinite(f)) floats["r" + std::to_string(i)] = f;
    }
    const std::vector<std::pair<std::map<std::string, int>, std::map<std::string, float>>> cases = {
        {{}, {}}, {ints, {}}, {{}, floats}, {ints, floats}};
    for (const auto& [i, f] : cases) {
        engine::PrefsStore prefs;
        prefs.Open(_file);
        // Open loads what the previous case left in the same file, so it has to be cleared first.
        prefs.DeleteAll();
        // This key must leave no trace in the text; setting it also makes a change, so the case
        // without values has something to write.
        prefs.SetInt("gone", 1);
        prefs.DeleteKey("gone");
        for (const auto& [key, value] : i) prefs.SetInt(key, value);
        for (const auto& [key, value] : f) prefs.SetFloat(key, value);
        ASSERT_TRUE(prefs.Flush());
        EXPECT_EQ(engine::ReadWholeFile(_file).value(), expected(i, f));
    }
    // A file the store reads back is written back the same way.
    engine::PrefsStore prefs;
    prefs.Open(_file);
    // Without a change Flush would write nothing and the comparison would see the old text. The
    // key with invalid bytes comes back holding replacement characters, which are written
    // unaltered.
    prefs.SetInt("level", 4);
    ints["level"] = 4;
    ASSERT_TRUE(prefs.Flush());
    EXPECT_EQ(engine::ReadWholeFile(_file).value(), expected(ints, floats));
}

TEST_F(StorePrefsTest, PartialButWellTypedFilesLoad) {
    // Either object may be missing, and a whole number such as 10 is accepted under "float"; the
    // reverse, 2.5 under "int", is refused above.
    const std::vector<std::pair<std::string, int>> cases = {
        {"{}", 0},
        {R"({"int": {"level": 4}})", 4},
        {R"({"float": {"TotalCoin": 10}, "int": {"level": 2}})", 2},
    };
    for (const auto& [bytes, level] : cases) {
        SCOPED_TRACE(bytes);
        std::ofstream(_file, std::ios::binary) << bytes;
        engine::PrefsStore prefs;
        prefs.Open(_file);
        EXPECT_EQ(prefs.GetInt("level", 0), level);
        EXPECT_TRUE(CorruptFiles().empty());
    }
    engine::PrefsStore prefs;
    prefs.Open(_file);
    EXPECT_EQ(prefs.GetFloat("TotalCoin", 0.0f), 10.0f);
}

}  // namespace
