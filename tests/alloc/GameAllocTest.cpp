// The real game (its scene, stores and pools) in steady demo play allocates nothing per frame on
// its main thread. The demo player stands in for the player's hands: its own bookkeeping is left
// out of the count, the game's answer to its touches is not.

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "alloc/CountingAllocator.h"
#include "app/Autoplay.h"
#include "engine/PrefsStore.h"
#include "harness/GameHarness.h"

// Every frame counts, also those that hand the preferences to the writer thread (about once a
// second while values change: the coins change with every bee).
TEST(GameAllocation, AMinuteOfSteadyDemoPlayAllocatesNothing) {
    harness::HarnessOptions options;
    // The stores' writer on its own thread, as in the game: the main thread only hands over.
    options.ThreadedJobs = true;
    // The data folder in memory where there is one, so a busy disk does not slow the test.
    std::filesystem::path data;
    if (std::filesystem::is_directory("/dev/shm")) {
        data = std::filesystem::path("/dev/shm") / ("hexhive-alloc-" + std::to_string(::getpid()));
        std::filesystem::create_directories(data);
    }
    struct Remove {
        std::filesystem::path Path;
        ~Remove() {
            std::error_code ec;
            if (!Path.empty()) std::filesystem::remove_all(Path, ec);
        }
    } removeData{data};
    harness::GameHarness game(options, data);
    Autoplay player(game.Game(), game.Engine(), false);
    game.Engine().SetInputFeeder([&](double t) {
        alloc_test::Uncounted hands;
        player.Feed(t, game.Engine().GetInput());
    });
    uint64_t allocations = 0, inPrefsWrites = 0;
    int prefsWrites = 0;
    auto play = [&](int frames) {
        for (int f = 0; f < frames; ++f) {
            const int writes = game.Engine().Prefs().GetWriteCount();
            const uint64_t before = alloc_test::ThreadAllocationCount();
            game.Engine().StepFrame(1.0 / 60.0);
            const uint64_t made = alloc_test::ThreadAllocationCount() - before;
            alloc_test::Uncounted hands;
            allocations += made;
            if (game.Engine().Prefs().GetWriteCount() != writes) {
                ++prefsWrites;
                inPrefsWrites += made;
            }
            player.Step();
        }
    };
    // Forty minutes: the demo player has connected the shipped map and bought every level it
    // could (the purchases save their records); bees fly on every road and the pools hold the
    // copies steady play needs.
    play(40 * 60 * 60);
    const float coinsBefore = game.Assets().CoinData.GetCoin();

    allocations = inPrefsWrites = 0;
    prefsWrites = 0;
    alloc_test::TraceAllocations(true);
    play(60 * 60);
    alloc_test::TraceAllocations(false);
    EXPECT_EQ(allocations, 0u) << "over a minute of demo play, " << inPrefsWrites << " of them in the " << prefsWrites
                               << " frames that handed over the preferences "
                               << "(HEXHIVE_ALLOC_TRACE=N prints where)";
    // The minute was play: bees paid, or the player spent, and the preferences went to the writer.
    EXPECT_NE(game.Assets().CoinData.GetCoin(), coinsBefore);
    EXPECT_GT(prefsWrites, 30) << "the changing coins are handed over about once a second";
    EXPECT_LE(prefsWrites, 61) << "the preferences are written at most once a second";
}
