// The save file's writes on the real writer thread: flower lists and tile lists handed over from
// the main thread. Run under ThreadSanitizer by CI (the tsan pass picks tests named *Thread*).

#include "engine/SaveStore.h"
#include "persistence/SaveFixture.h"

namespace savetest {
namespace {

class SaveThreadTest : public SaveFixture {
protected:
    SaveThreadTest() { threadedJobs = true; }

    static std::vector<Map::FlowerJSON> Flowers(int round) {
        std::vector<Map::FlowerJSON> list(3);
        for (int i = 0; i < 3; ++i) {
            list[static_cast<size_t>(i)].Position = Vector3(static_cast<float>(round), static_cast<float>(i), 0.f);
            list[static_cast<size_t>(i)].Level = round;
            list[static_cast<size_t>(i)].AllConnects = {Vector3(static_cast<float>(i), 0.f, 0.f)};
        }
        return list;
    }
    static std::vector<Map::HexJSON> Hexes(int stamp) {
        std::vector<Map::HexJSON> list(2);
        list[0].Position = Vector3(static_cast<float>(stamp), 0.f, 0.f);
        list[0].IsOpen = true;
        list[1].Price = static_cast<float>(stamp);
        list[1].IsWait = true;
        return list;
    }
};

// Every round asks for a flower list and keeps handing over tile lists while the writer writes;
// after each round the file holds the latest list of each key.
TEST_F(SaveThreadTest, WorkerFlowerWritesBesideMainThreadTileWritesKeepTheLatestOfEach) {
    writeDelayMilliseconds = 1;
    Start();
    Seconds(3.);
    Engine().Save().Flush();
    int stamp = 0;
    for (int round = 1; round <= 60; ++round) {
        mapJson->Save(Flowers(round));
        // 0.25 s of frames hands the list to the writer; the tile writes go on around it.
        for (int frame = 0; frame < 20; ++frame) {
            mapJson->Save(Hexes(++stamp));
            Frames(1);
        }
        ASSERT_TRUE(Engine().Save().Flush());
        const json save = ReadSave();
        ASSERT_EQ(save["flowers"].size(), 3u) << "round " << round;
        EXPECT_EQ(save["flowers"][2]["Level"], round) << "round " << round;
        ASSERT_EQ(save["hexes"].size(), 2u);
        EXPECT_FLOAT_EQ(save["hexes"][1]["Price"].get<float>(), static_cast<float>(stamp)) << "round " << round;
    }
}

// With the game's own one-second wait: the list is not in the file during its wait, and a quit
// writes it at once, together with the tile list.
TEST_F(SaveThreadTest, QuitWritesAListStillInItsWait) {
    Start();
    Seconds(3.);
    ASSERT_TRUE(Engine().Save().Flush());
    SaveWrites writes(Dir());
    mapJson->Save(Flowers(9));
    Seconds(0.5);
    ASSERT_TRUE(Engine().Save().Flush());
    EXPECT_NE(ReadSave()["flowers"].size(), 3u);
    EXPECT_EQ(writes.Take(), 0);
    Quit();
    const int written = writes.Take();
    EXPECT_GE(written, 1);  // the tile list and the flower list, in one write or two
    EXPECT_LE(written, 2);
    EXPECT_EQ(ReadSave()["flowers"][0]["Level"], 9);
}

}  // namespace
}  // namespace savetest
