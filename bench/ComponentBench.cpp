// One Update pass over many enabled components, beside the physical floor: a virtual call over
// the same number of objects in a vector.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/Scene.h"

namespace {

class Spinner : public engine::Component {
public:
    void Update() override { _angle += 0.5f; }
    float _angle = 0;
};

void BM_ComponentUpdate(benchmark::State& state) {
    engine::Scene scene;
    const int n = static_cast<int>(state.range(0));
    for (int i = 0; i < n; ++i) scene.CreateObject("o")->AddComponent<Spinner>();
    scene.RunStarts();
    for (auto _ : state) {
        scene.RunUpdate();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_ComponentUpdate)->Arg(10000);

}  // namespace

// Outside the anonymous namespace and defined out of line, so that the compiler cannot see every
// override and turn the loop into inlined code: the floor is a real virtual call per object, as
// the engine's pass makes.
struct BaselineBase {
    virtual ~BaselineBase() = default;
    virtual void Update() = 0;
};
struct BaselinePlain : BaselineBase {
    void Update() override;
    float _angle = 0;
};
void BaselinePlain::Update() { _angle += 0.5f; }

namespace {

void BM_ComponentBaseline(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    std::vector<std::unique_ptr<BaselineBase>> objects;
    for (int i = 0; i < n; ++i) objects.push_back(std::make_unique<BaselinePlain>());
    for (auto _ : state) {
        for (auto& o : objects) o->Update();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_ComponentBaseline)->Arg(10000);

}  // namespace
