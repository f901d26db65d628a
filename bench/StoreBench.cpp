// What a save costs the main thread: handing a copy of a flower list to the writer thread (which
// turns it into JSON and writes it), beside the floor of copying the list, beside turning it into
// JSON on the main thread, and beside writing the same file in place with its fsyncs, as the main
// thread once did. The folder is under the
// system's temp folder, so the in-place figure is that disk's.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/AtomicFile.h"
#include "engine/SaveStore.h"
#include "persistence/FlowerJSON.h"

namespace {

std::vector<Map::FlowerJSON> Flowers(size_t n) {
    std::vector<Map::FlowerJSON> list(n);
    for (size_t i = 0; i < n; ++i) {
        list[i].Position =
            engine::Vector3(static_cast<float>(i % 40) * 2.f, 0.1f, static_cast<float>(i / 40) * 1.732f);
        list[i].Level = 1 + static_cast<int>(i % 5);
        list[i].PriceUpLevel = 10.f * static_cast<float>(i);
        list[i].AllConnects = {list[i].Position + engine::Vector3(2.f, 0.f, 0.f)};
    }
    return list;
}

std::filesystem::path Folder(const char* name) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() /
        ("hexhive-bench-" + std::string(name) + "-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    return dir;
}

void BM_SaveCopyFloor(benchmark::State& state) {
    const std::vector<Map::FlowerJSON> list = Flowers(static_cast<size_t>(state.range(0)));
    for (auto _ : state) {
        auto copy = std::make_shared<const std::vector<Map::FlowerJSON>>(list);
        benchmark::DoNotOptimize(copy);
    }
}
BENCHMARK(BM_SaveCopyFloor)->Arg(100)->Arg(1000);

void BM_SaveToJson(benchmark::State& state) {
    const std::vector<Map::FlowerJSON> list = Flowers(static_cast<size_t>(state.range(0)));
    for (auto _ : state) {
        nlohmann::json value(list);
        benchmark::DoNotOptimize(value);
    }
}
BENCHMARK(BM_SaveToJson)->Arg(100)->Arg(1000);

void BM_SaveHandedToWriterThread(benchmark::State& state) {
    const std::vector<Map::FlowerJSON> list = Flowers(static_cast<size_t>(state.range(0)));
    const std::filesystem::path dir = Folder("thread");
    {
        engine::FileWriter writer(true);
        engine::SaveStore store;
        store.Open(dir / "SaveFile.es3", &writer);
        for (auto _ : state)
            store.SaveShared("flowers", std::make_shared<const std::vector<Map::FlowerJSON>>(list));
        writer.Flush();
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_SaveHandedToWriterThread)->Arg(100)->Arg(1000);

void BM_SaveWrittenInPlace(benchmark::State& state) {
    const std::vector<Map::FlowerJSON> list = Flowers(static_cast<size_t>(state.range(0)));
    const std::filesystem::path dir = Folder("inplace");
    {
        engine::SaveStore store;
        store.Open(dir / "SaveFile.es3");
        for (auto _ : state) store.Save("flowers", list);
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_SaveWrittenInPlace)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
