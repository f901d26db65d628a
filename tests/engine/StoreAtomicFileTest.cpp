#include <gtest/gtest.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/AtomicFile.h"

namespace fs = std::filesystem;
using engine::testhooks::AtomicWriteFault;

namespace {

class StoreAtomicFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        _dir = fs::temp_directory_path() /
               ("hexhive-atomic-" + std::string(info->name()) + "-" + std::to_string(::getpid()));
        fs::remove_all(_dir);
        fs::create_directories(_dir);
    }
    void TearDown() override {
        engine::testhooks::SetAtomicWriteFault(AtomicWriteFault::None);
        fs::remove_all(_dir);
    }
    static void Put(const fs::path& file, const std::string& bytes) {
        std::ofstream(file, std::ios::binary) << bytes;
    }
    static int CountLines(const std::string& text) {
        int lines = 0;
        for (char c : text) lines += c == '\n';
        return lines;
    }
    fs::path _dir;
};

TEST_F(StoreAtomicFileTest, ReplacesTheWholeFileAndLeavesNoTemp) {
    const fs::path file = _dir / "prefs.json";
    ASSERT_TRUE(engine::WriteFileAtomic(file, "a longer first version"));
    ASSERT_TRUE(engine::WriteFileAtomic(file, "short"));
    EXPECT_EQ(engine::ReadWholeFile(file), "short");
    EXPECT_FALSE(fs::exists(_dir / "prefs.json.tmp"));

    const std::string binary("nul\0inside\xff", 11);
    ASSERT_TRUE(engine::WriteFileAtomic(file, binary));
    EXPECT_EQ(engine::ReadWholeFile(file), binary);
}

TEST_F(StoreAtomicFileTest, CrashBeforeRenameKeepsOldFileAndNextWriteRecovers) {
    const fs::path file = _dir / "SaveFile.es3";
    ASSERT_TRUE(engine::WriteFileAtomic(file, "old"));

    engine::testhooks::SetAtomicWriteFault(AtomicWriteFault::StopBeforeRename);
    std::string error;
    EXPECT_FALSE(engine::WriteFileAtomic(file, "new but never renamed", &error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(engine::ReadWholeFile(file), "old");
    EXPECT_EQ(engine::ReadWholeFile(_dir / "SaveFile.es3.tmp"), "new but never renamed");

    ASSERT_TRUE(engine::WriteFileAtomic(file, "next"));
    EXPECT_EQ(engine::ReadWholeFile(file), "next");
    EXPECT_FALSE(fs::exists(_dir / "SaveFile.es3.tmp"));
}

TEST_F(StoreAtomicFileTest, FailedWriteReportsAndKeepsTarget) {
    const fs::path file = _dir / "prefs.json";
    ASSERT_TRUE(engine::WriteFileAtomic(file, "kept"));
    engine::testhooks::SetAtomicWriteFault(AtomicWriteFault::FailWrite);
    std::string error;
    EXPECT_FALSE(engine::WriteFileAtomic(file, "lost", &error));
    EXPECT_NE(error.find("prefs.json.tmp"), std::string::npos) << error;
    EXPECT_EQ(engine::ReadWholeFile(file), "kept");
    EXPECT_FALSE(fs::exists(_dir / "prefs.json.tmp"));

    const fs::path missing = _dir / "no-such-folder" / "prefs.json";
    EXPECT_FALSE(engine::WriteFileAtomic(missing, "x", &error));
    EXPECT_NE(error.find("no-such-folder"), std::string::npos) << error;
}

TEST_F(StoreAtomicFileTest, ReadWholeFileOfAbsentFileOrFolderIsNothing) {
    EXPECT_EQ(engine::ReadWholeFile(_dir / "absent"), std::nullopt);
    EXPECT_EQ(engine::ReadWholeFile(_dir), std::nullopt);
    Put(_dir / "empty", "");
    EXPECT_EQ(engine::ReadWholeFile(_dir / "empty"), "");
}

TEST_F(StoreAtomicFileTest, MoveAsideKeepsBytesUnderAFreeNameAndSaysSoOnce) {
    const fs::path file = _dir / "prefs.json";
    Put(file, "{broken");
    // Take the names of this second and the next ones, so the move must pick a numbered name.
    const long long before = static_cast<long long>(std::time(nullptr));
    for (long long t = before; t <= before + 3; ++t) {
        Put(_dir / ("prefs.json.corrupt-" + std::to_string(t)), "older");
    }

    ::testing::internal::CaptureStderr();
    ASSERT_TRUE(engine::MoveAsideCorrupt(file, "not JSON"));
    const std::string err = ::testing::internal::GetCapturedStderr();
    const long long after = static_cast<long long>(std::time(nullptr));

    EXPECT_FALSE(fs::exists(file));
    fs::path aside;
    for (long long t = before; t <= after; ++t) {
        fs::path candidate = _dir / ("prefs.json.corrupt-" + std::to_string(t) + "-1");
        if (fs::exists(candidate)) aside = candidate;
    }
    ASSERT_FALSE(aside.empty());
    EXPECT_EQ(engine::ReadWholeFile(aside), "{broken");
    EXPECT_EQ(engine::ReadWholeFile(_dir / ("prefs.json.corrupt-" + std::to_string(before))), "older");

    EXPECT_EQ(CountLines(err), 1) << err;
    EXPECT_NE(err.find(file.string()), std::string::npos) << err;
    EXPECT_NE(err.find("not JSON"), std::string::npos) << err;
    EXPECT_NE(err.find(aside.string()), std::string::npos) << err;
}

TEST_F(StoreAtomicFileTest, MoveAsideOfAbsentFileFailsWithOneLine) {
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(engine::MoveAsideCorrupt(_dir / "absent.json", "bad"));
    EXPECT_EQ(CountLines(::testing::internal::GetCapturedStderr()), 1);
}

}  // namespace
