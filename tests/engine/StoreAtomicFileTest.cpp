/*
 * Exercises the file layer on real files in a folder made for each test. Writes go to a neighbour
 * ending in ".tmp" that is renamed over the target, and test hooks stop a write before the rename
 * or make it fail, to show that the old contents survive. Reads can be bounded and give nullopt
 * with a reason, while a writer object keeps the newest contents per file and holds failed ones
 * for a later Flush. Tests that expect a message capture stderr and look at its text.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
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
        // The fault is set through a free function, outside this fixture, so one left armed could
        // reach the next test.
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
    // Five bytes replace 22 here, so overwriting in place without cutting the file would leave an
    // old tail.
    ASSERT_TRUE(engine::WriteFileAtomic(file, "short"));
    EXPECT_EQ(engine::ReadWholeFile(file), "short");
    EXPECT_FALSE(fs::exists(_dir / "prefs.json.tmp"));

    // The length must be given, as a plain literal would end at the nul: 3 + 1 + 6 + 1 = 11 bytes.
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

    // Succeeds without the fault being reset, so it holds for one write; the leftover temp file
    // does not get in the way.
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

TEST_F(StoreAtomicFileTest, ReadWholeFileTakesOnlyRegularFilesWithinTheBound) {
    std::string why;
    EXPECT_EQ(engine::ReadWholeFile(_dir / "absent", 100, &why), std::nullopt);
    EXPECT_NE(why.find("cannot be read"), std::string::npos) << why;
    EXPECT_EQ(engine::ReadWholeFile(_dir, 100, &why), std::nullopt);
    EXPECT_NE(why.find("folder"), std::string::npos) << why;
    // Neither a FIFO nor an endless device blocks or fills the memory.
    ASSERT_EQ(::mkfifo((_dir / "fifo").c_str(), 0644), 0);
    EXPECT_EQ(engine::ReadWholeFile(_dir / "fifo", 100, &why), std::nullopt);
    EXPECT_NE(why.find("not a regular file"), std::string::npos) << why;
    EXPECT_EQ(engine::ReadWholeFile("/dev/zero", 100, &why), std::nullopt);
    EXPECT_NE(why.find("not a regular file"), std::string::npos) << why;

    Put(_dir / "empty", "");
    // An empty file yields an empty string, not nullopt, so callers can tell it from an absent
    // one.
    EXPECT_EQ(engine::ReadWholeFile(_dir / "empty"), "");
    Put(_dir / "ten", "0123456789");
    // The bound is inclusive: ten bytes pass with 10 and are refused with 9.
    EXPECT_EQ(engine::ReadWholeFile(_dir / "ten", 10), "0123456789");
    EXPECT_EQ(engine::ReadWholeFile(_dir / "ten", 9, &why), std::nullopt);
    EXPECT_NE(why.find("larger than 9 bytes"), std::string::npos) << why;
}

TEST_F(StoreAtomicFileTest, JsonNestingIsMeasuredOutsideStrings) {
    // Depth counts open objects and arrays together: {, [, { and [ around the 2 make 4, which the
    // limit still allows; one more bracket makes 5.
    EXPECT_EQ(engine::JsonTooDeep(R"({"a": [[1], {"b": [2]}]})", 4), std::nullopt);
    EXPECT_NE(engine::JsonTooDeep(R"({"a": [[1], {"b": [[2]]}]})", 4), std::nullopt);
    // Brackets inside strings, also after an escaped quote, are text.
    EXPECT_EQ(engine::JsonTooDeep(R"({"a": "[[[[\"[[[[", "b": ["]]]]"]})", 2), std::nullopt);
    // No limit is passed, so the default applies, and it has to refuse 100000 levels.
    EXPECT_NE(engine::JsonTooDeep(std::string(100000, '[') + std::string(100000, ']')), std::nullopt);
}

TEST_F(StoreAtomicFileTest, MessagesShowControlCharactersEscaped) {
    // Control bytes, 0x7f included, become \x and two uppercase hex digits, so a newline in a key
    // cannot split a message; the UTF-8 bytes below pass unchanged.
    EXPECT_EQ(engine::PrintableText("key\x1b[31m\nnext\x7f"), "key\\x1B[31m\\x0Anext\\x7F");
    EXPECT_EQ(engine::PrintableText("Fleur \xc3\xa9t\xc3\xa9"), "Fleur \xc3\xa9t\xc3\xa9");
}

// A store reached through a link stays a link: the new bytes replace the file it points to.
TEST_F(StoreAtomicFileTest, LinkedTargetIsReplacedWhereTheLinkPoints) {
    fs::create_directories(_dir / "real");
    const fs::path real = _dir / "real" / "SaveFile.es3";
    Put(real, "old");
    // The link text is relative to the folder of the link, not to the working directory, so the
    // writer has to resolve it from there.
    fs::create_symlink("real/SaveFile.es3", _dir / "SaveFile.es3");
    ASSERT_TRUE(engine::WriteFileAtomic(_dir / "SaveFile.es3", "new"));
    // Renaming over the link's own path would have turned it into a plain file.
    EXPECT_TRUE(fs::is_symlink(_dir / "SaveFile.es3"));
    EXPECT_EQ(engine::ReadWholeFile(real), "new");
    EXPECT_EQ(engine::ReadWholeFile(_dir / "SaveFile.es3"), "new");
    EXPECT_FALSE(fs::exists(_dir / "SaveFile.es3.tmp"));
    EXPECT_FALSE(fs::exists(_dir / "real" / "SaveFile.es3.tmp"));
}

// The writer thread keeps only the newest contents of each file and says a run of failures once.
TEST_F(StoreAtomicFileTest, WriterThreadWritesTheLatestOfEachFileAndReportsFailuresOnce) {
    const fs::path a = _dir / "a.json";
    const fs::path b = _dir / "b.json";
    {
        engine::FileWriter writer(true);
        for (int i = 0; i < 500; ++i) {
            // i is captured by value because the writer may make the contents later, on its own
            // thread, when the loop has moved on or ended.
            writer.Submit(a, [i] { return "a" + std::to_string(i); }, "a not written");
            writer.Submit(b, [i] { return "b" + std::to_string(i); }, "b not written");
        }
        // Flush waits for the writes, so the newest contents must be on disk; earlier ones may
        // have been skipped.
        ASSERT_TRUE(writer.Flush());
        EXPECT_EQ(engine::ReadWholeFile(a), "a499");
        EXPECT_EQ(engine::ReadWholeFile(b), "b499");

        const fs::path missing = _dir / "later" / "c.json";
        ::testing::internal::CaptureStderr();
        for (int i = 0; i < 3; ++i) {
            writer.Submit(missing, [i] { return "c" + std::to_string(i); }, "c not written");
            EXPECT_FALSE(writer.Flush());
        }
        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(CountLines(err), 1) << err;
        EXPECT_NE(err.find("c not written"), std::string::npos) << err;
        // The failed contents stay queued, so once the folder exists a Flush writes them without
        // another Submit. c2 was the last of the three.
        EXPECT_TRUE(writer.IsPending(missing));
        fs::create_directories(_dir / "later");
        EXPECT_TRUE(writer.Flush());
        EXPECT_FALSE(writer.IsPending(missing));
        EXPECT_EQ(engine::ReadWholeFile(missing), "c2");
        // No Flush follows: the writer's destructor, at the end of this block, has to write it.
        writer.Submit(a, [] { return std::string("last"); }, "a not written");
    }
    // What was still waiting is written when the writer goes.
    EXPECT_EQ(engine::ReadWholeFile(a), "last");
}

// Finished bytes handed over (as the preferences are) follow the same rules as made contents: the
// latest of each file is written, failed bytes are kept for the next try.
TEST_F(StoreAtomicFileTest, BytesHandedOverInPlaceOrToTheWriterThreadAreWrittenLatestFirstAndKeptOnFailure) {
    for (const bool threaded : {false, true}) {
        SCOPED_TRACE(threaded ? "threaded" : "in place");
        const fs::path file = _dir / (threaded ? "t.json" : "p.json");
        engine::FileWriter writer(threaded);
        for (int i = 0; i < 300; ++i) {
            // The last contents jump from a few bytes to 5000 and the next write drops to 1, so a
            // buffer reused between writes must neither cut nor pad.
            const std::string bytes = i == 299 ? std::string(5000, 'x') : "v" + std::to_string(i);
            writer.SubmitBytes(file, bytes, "v not written");
        }
        ASSERT_TRUE(writer.Flush());
        EXPECT_EQ(engine::ReadWholeFile(file), std::string(5000, 'x'));
        writer.SubmitBytes(file, "y", "v not written");
        ASSERT_TRUE(writer.Flush());
        EXPECT_EQ(engine::ReadWholeFile(file), "y");

        // Each mode needs a folder of its own, or the second pass would find it already made and
        // the write would not fail.
        const fs::path later = _dir / (threaded ? "later-t" : "later-p") / "c.json";
        ::testing::internal::CaptureStderr();
        writer.SubmitBytes(later, "kept", "c not written");
        EXPECT_FALSE(writer.Flush());
        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find("c not written"), std::string::npos) << err;
        fs::create_directories(later.parent_path());
        EXPECT_TRUE(writer.Flush());
        EXPECT_EQ(engine::ReadWholeFile(later), "kept");
    }
}

TEST_F(StoreAtomicFileTest, MoveAsideKeepsBytesUnderAFreeNameAndSaysSoOnce) {
    const fs::path file = _dir / "prefs.json";
    Put(file, "{broken");
    // Take the names of this second and the next ones, so the move must pick a numbered name.
    const long long before = static_cast<long long>(std::time(nullptr));
    // Takes the names of four seconds, so the move has to happen within 3 seconds of the first
    // clock reading for a numbered name to be needed.
    for (long long t = before; t <= before + 3; ++t) {
        Put(_dir / ("prefs.json.corrupt-" + std::to_string(t)), "older");
    }

    ::testing::internal::CaptureStderr();
    ASSERT_TRUE(engine::MoveAsideCorrupt(file, "not JSON"));
    const std::string err = ::testing::internal::GetCapturedStderr();
    const long long after = static_cast<long long>(std::time(nullptr));

    EXPECT_FALSE(fs::exists(file));
    fs::path aside;
    // The move may fall in any second between the two clock readings, so each is tried with the
    // "-1" suffix.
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
