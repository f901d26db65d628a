/*
 * Exercises a key-value save store against real files: what one store saves, a second store opened
 * on the same path must read back. The fixture gives each test a temporary folder of its own, and
 * the tests look into that folder as well as at the store, checking for the save file, a leftover
 * temporary file and copies set aside as corrupt. Beyond the plain round trip they cover
 * unreadable files, a file the caller rejects, writes that fail and later succeed, and saves from
 * two threads. Log lines are checked by capturing stderr around the call.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "engine/AtomicFile.h"
#include "engine/SaveStore.h"

namespace fs = std::filesystem;

namespace {

struct TileRecord {
    int Q = 0;
    int R = 0;
    std::string Type;
    bool IsOpen = false;
    friend bool operator==(const TileRecord&, const TileRecord&) = default;
};
// Generates the JSON conversions found by argument-dependent lookup, with the member names as
// keys, so renaming a member changes the stored form. Reading requires each of the four keys; a
// missing one throws inside the library.
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(TileRecord, Q, R, Type, IsOpen)

class StoreSaveTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Test name plus process id keeps tests running in parallel processes out of each other's
        // folder. The removal below clears what an earlier process with the same id may have left.
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        _dir = fs::temp_directory_path() /
               ("hexhive-save-" + std::string(info->name()) + "-" + std::to_string(::getpid()));
        fs::remove_all(_dir);
        fs::create_directories(_dir);
        _file = _dir / "SaveFile.es3";
    }
    void TearDown() override { fs::remove_all(_dir); }

    std::vector<fs::path> CorruptFiles() const {
        std::vector<fs::path> found;
        for (const auto& entry : fs::directory_iterator(_dir)) {
            // Searching backwards from position 0 can match only at the start, so this is a prefix
            // test; the rest of the name is free.
            if (entry.path().filename().string().rfind("SaveFile.es3.corrupt-", 0) == 0) found.push_back(entry.path());
        }
        return found;
    }

    fs::path _dir;
    fs::path _file;
};

TEST_F(StoreSaveTest, ListsOfRecordsSurviveAReopenAndOtherKeysAreKept) {
    const std::vector<TileRecord> hexes = {{0, 0, "Hive", true}, {1, -1, "Flower", false}, {-2, 1, "Plain", true}};
    {
        // Scoped so that this store is destroyed before the next one opens the file: the values
        // below must come from disk.
        engine::SaveStore store;
        store.Open(_file);
        EXPECT_FALSE(store.FileExists());
        store.Save("hexes", hexes);
        EXPECT_TRUE(store.FileExists());
        store.Save("flowers", std::vector<int>{1, 2});
        store.Save("flowers", std::vector<int>{3});
    }
    engine::SaveStore store;
    store.Open(_file);
    EXPECT_TRUE(store.FileExists());
    EXPECT_TRUE(store.KeyExists("hexes"));
    EXPECT_EQ(store.Load<std::vector<TileRecord>>("hexes"), hexes);
    EXPECT_EQ(store.Load<std::vector<int>>("flowers"), std::vector<int>{3});
    EXPECT_FALSE(store.KeyExists("absent"));
    EXPECT_EQ(store.Load<int>("absent"), std::nullopt);
    // A value of another shape does not convert: nullopt, not an exception.
    EXPECT_EQ(store.Load<std::vector<TileRecord>>("flowers"), std::nullopt);
    EXPECT_EQ(store.Load<int>("hexes"), std::nullopt);
    EXPECT_FALSE(fs::exists(_dir / "SaveFile.es3.tmp"));
}

TEST_F(StoreSaveTest, BadFileIsKeptAsideAndNeverOverwritten) {
    // The last case follows JSON grammar, but 1e999 exceeds the largest double (about 1.8e308), so
    // the parser rejects it.
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"not JSON", "ES3 binary \x01\x02"},
        {"truncated", R"({"hexes": [{"Q": 0, "R": 0)"},
        {"empty", ""},
        {"top-level array", "[{\"Q\": 0}]"},
        {"top-level number", "42"},
        {"number beyond a double", R"({"hexes": [{"Price": 1e999}], "flowers": []})"},
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        // Starting each case with a fresh folder is what lets the checks expect exactly one file
        // set aside.
        fs::remove_all(_dir);
        fs::create_directories(_dir);
        // The temporary stream closes at the end of the statement, so the bytes are on file before
        // Open reads them.
        std::ofstream(_file, std::ios::binary) << bytes;

        engine::SaveStore store;
        ::testing::internal::CaptureStderr();
        store.Open(_file);
        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;

        const std::vector<fs::path> aside = CorruptFiles();
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(engine::ReadWholeFile(aside[0]), bytes);
        EXPECT_FALSE(store.FileExists());
        EXPECT_FALSE(store.KeyExists("hexes"));

        store.Save("hexes", std::vector<TileRecord>{{3, 4, "Flower", true}});
        engine::SaveStore reopened;
        reopened.Open(_file);
        EXPECT_EQ(reopened.Load<std::vector<TileRecord>>("hexes"), (std::vector<TileRecord>{{3, 4, "Flower", true}}));
        // Checked again after a save and a reopen: neither may alter the copy or add a second one.
        EXPECT_EQ(engine::ReadWholeFile(aside[0]), bytes);
        EXPECT_EQ(CorruptFiles().size(), 1u);
    }
}

TEST_F(StoreSaveTest, MarkCorruptMovesAGoodLookingFileAside) {
    const std::string bytes = R"({"hexes": {"not": "a list"}, "flowers": []})";
    std::ofstream(_file, std::ios::binary) << bytes;
    engine::SaveStore store;
    store.Open(_file);
    // The file parses, so opening accepts it; only the typed load below shows that the value has
    // the wrong shape.
    ASSERT_TRUE(store.KeyExists("hexes"));
    EXPECT_EQ(store.Load<std::vector<TileRecord>>("hexes"), std::nullopt);

    ::testing::internal::CaptureStderr();
    store.MarkCorrupt("\"hexes\" is not a list of tiles");
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("is not a list of tiles"), std::string::npos) << err;

    const std::vector<fs::path> aside = CorruptFiles();
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(engine::ReadWholeFile(aside[0]), bytes);
    EXPECT_FALSE(store.FileExists());
    EXPECT_FALSE(store.KeyExists("hexes"));
    // This key held a valid list, yet it goes too: the whole file is set aside, not just the
    // offending key.
    EXPECT_FALSE(store.KeyExists("flowers"));

    store.Save("flowers", std::vector<int>{});
    engine::SaveStore reopened;
    reopened.Open(_file);
    EXPECT_TRUE(reopened.KeyExists("flowers"));
    EXPECT_FALSE(reopened.KeyExists("hexes"));
}

TEST_F(StoreSaveTest, FailedWriteKeepsValueForTheNextTry) {
    // Not created yet, so writes into it fail until the test makes the folder.
    const fs::path folder = _dir / "later";
    engine::SaveStore store;
    store.Open(folder / "SaveFile.es3");
    ::testing::internal::CaptureStderr();
    store.SaveJson("flowers", nlohmann::json::array());
    store.SaveJson("hexes", nlohmann::json::array({1}));
    EXPECT_FALSE(store.Flush());
    // One line for the run of failures, not one per attempt.
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    // The unsaved value is still served although no file exists.
    EXPECT_EQ(store.LoadJson("hexes"), nlohmann::json::array({1}));
    EXPECT_FALSE(fs::exists(folder / "SaveFile.es3"));

    fs::create_directories(folder);
    // No new save comes before this call, so what it writes is what the failed attempts left
    // pending.
    ASSERT_TRUE(store.Flush());
    engine::SaveStore reopened;
    reopened.Open(folder / "SaveFile.es3");
    EXPECT_EQ(reopened.LoadJson("hexes"), nlohmann::json::array({1}));
}

TEST_F(StoreSaveTest, TwoThreadsSavingEndWithTheLatestOfEachKey) {
    constexpr int Iterations = 200;
    {
        engine::SaveStore store;
        store.Open(_file);
        store.Save("hexes", -1);
        // Each key has a single writing thread, so its last value is certain however the threads
        // interleave: 199 for one, {199, 199} for the other.
        std::thread worker([&store] {
            for (int i = 0; i < Iterations; ++i) store.Save("flowers", std::vector<int>{i, i});
        });
        for (int i = 0; i < Iterations; ++i) {
            store.Save("hexes", i);
            EXPECT_TRUE(store.KeyExists("hexes"));
        }
        // Must come before the store leaves scope, as the worker holds a reference to it, and
        // destroying a joinable thread ends the program.
        worker.join();
        EXPECT_EQ(store.Load<int>("hexes"), Iterations - 1);
    }
    engine::SaveStore reopened;
    reopened.Open(_file);
    EXPECT_EQ(reopened.Load<int>("hexes"), Iterations - 1);
    EXPECT_EQ(reopened.Load<std::vector<int>>("flowers"), (std::vector<int>{Iterations - 1, Iterations - 1}));
    EXPECT_FALSE(fs::exists(_dir / "SaveFile.es3.tmp"));
    EXPECT_TRUE(CorruptFiles().empty());
}

}  // namespace
