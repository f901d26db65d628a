// The render world without a window: what it gathers from a scene, batch by batch.

#include <gtest/gtest.h>

#include "engine/Callback.h"
#include "engine/Camera.h"
#include "engine/Engine.h"
#include "engine/Meshes.h"
#include "engine/RenderWorld.h"

using namespace engine;

namespace {

// Inspects what RenderWorld::Collect gathers for a camera as plain data, with no window and no GL.
// Each test fills the scene of the fixture's own engine, calls Collect and looks through the
// returned list of batches; a change to the scene is followed by another Collect. Renderers may be
// added before or after the world is made. Particle tests advance time themselves, by calling
// Simulate or StepFrame with fixed steps, so the results don't depend on how fast the machine
// runs.
class RenderWorldTest : public ::testing::Test {
protected:
    void SetUp() override {
        GameObject* go = scene.CreateObject("Camera");
        go->GetTransform().SetPosition(Vector3(0.f, 10.f, -10.f));
        go->GetTransform().LookAt(Vector3(0.f));
        camera = go->AddComponent<Camera>();
        // There is no window to give the camera a size, so it is set by hand.
        camera->SetPixelSize(720, 1280);
    }
    MeshRenderer* Add(const std::shared_ptr<const Mesh>& mesh, const Color& c, const Vector3& at = Vector3(0.f)) {
        GameObject* go = scene.CreateObject("R");
        go->GetTransform().SetPosition(at);
        return go->AddComponent<MeshRenderer>(mesh, Material(c));
    }
    static int InstanceCount(const DrawList& list) {
        int n = 0;
        for (const MeshBatch* b : list.Meshes) n += static_cast<int>(b->Instances.size());
        return n;
    }

    Engine engine;
    // Bound to the engine's scene, so it must stay declared after the engine: members are
    // initialised in the order they are declared.
    Scene& scene = engine.GetScene();
    Camera* camera = nullptr;
    std::shared_ptr<const Mesh> hex = meshes::Share(meshes::HexPrism());
    std::shared_ptr<const Mesh> box = meshes::Share(meshes::Box());
};

TEST_F(RenderWorldTest, RenderersOfOneMeshShareABatchAndKeepTheirOwnColours) {
    RenderWorld world(scene);
    const Color colours[] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}};
    // Lays out 5 columns and 6 rows with the colours taking turns: number 7 stands at (2, 0, 1)
    // and is green.
    for (int i = 0; i < 30; ++i) Add(hex, colours[i % 3], Vector3(static_cast<float>(i % 5), 0.f, static_cast<float>(i / 5)));
    Add(box, colours[0]);
    const DrawList& list = world.Collect(camera);
    ASSERT_EQ(list.Meshes.size(), 2u);
    // The order of the two batches is left open, so the hexes are found by their mesh.
    const MeshBatch* hexes = list.Meshes[0]->Shape == hex ? list.Meshes[0] : list.Meshes[1];
    ASSERT_EQ(hexes->Instances.size(), 30u);
    // Expects the instances in the order the renderers were added.
    for (size_t i = 0; i < hexes->Instances.size(); ++i) EXPECT_EQ(hexes->Instances[i].Tint, colours[i % 3]);
}

TEST_F(RenderWorldTest, SeeThroughAndMirroredRenderersGetBatchesOfTheirOwn) {
    RenderWorld world(scene);
    Add(hex, Color{1, 1, 1, 1});
    Add(hex, Color{1, 1, 1, 0.5f});
    MeshRenderer* mirrored = Add(hex, Color{1, 1, 1, 1});
    mirrored->GetTransform().SetLocalScale(Vector3(-1.f, 1.f, 1.f));
    Add(hex, Color{1, 1, 1, 0.f});  // fully faded: not drawn at all
    const DrawList& list = world.Collect(camera);
    ASSERT_EQ(list.Meshes.size(), 3u);
    EXPECT_FALSE(list.Meshes[0]->Transparent);
    EXPECT_FALSE(list.Meshes[1]->Transparent);
    // Either opaque batch may come first; what counts is that exactly one of them is mirrored.
    EXPECT_NE(list.Meshes[0]->Mirrored, list.Meshes[1]->Mirrored);
    // See-through batches come after every opaque one.
    EXPECT_TRUE(list.Meshes[2]->Transparent);
    EXPECT_EQ(InstanceCount(list), 3);
}

TEST_F(RenderWorldTest, OnlyRunningRenderersInViewAreGathered) {
    MeshRenderer* before = Add(hex, Color{});  // exists before the world: picked up on creation
    RenderWorld world(scene);
    MeshRenderer* disabled = Add(hex, Color{});
    disabled->SetEnabled(false);
    MeshRenderer* inactive = Add(hex, Color{});
    inactive->GetGameObject().SetActive(false);
    Add(hex, Color{}, Vector3(0.f, 10.f, -30.f));  // behind the camera
    MeshRenderer* noMesh = Add(nullptr, Color{});
    (void)noMesh;
    const DrawList& list = world.Collect(camera);
    EXPECT_EQ(InstanceCount(list), 1);
    // Only the renderer behind the camera counts as culled. The disabled one, the inactive one and
    // the one without a mesh are left out of this number.
    EXPECT_EQ(list.CulledInstances, 1);
    EXPECT_EQ(list.Meshes[0]->Instances[0].Model, before->GetTransform().GetLocalToWorldMatrix());

    scene.Destroy(&before->GetGameObject());
    // Destroy is followed by a flush so that the object is gone before the counts below.
    scene.FlushDestroyed();
    disabled->SetEnabled(true);
    // Five were added and one destroyed. The count covers registered renderers, drawn or not, so
    // the inactive, the culled and the mesh-less ones are still in it.
    EXPECT_EQ(world.GetMeshRendererCount(), 4);
    EXPECT_EQ(InstanceCount(world.Collect(camera)), 1);
}

TEST_F(RenderWorldTest, LineRibbonFollowsItsPointsWithTheTextureRunningAlongIt) {
    RenderWorld world(scene);
    auto* line = scene.CreateObject("Line")->AddComponent<LineRenderer>();
    line->SetPositions({Vector3(0.f), Vector3(2.f, 0.f, 0.f), Vector3(2.f, 0.f, 3.f)});
    line->SetWidth(0.5f);
    line->SetTextureRepeatLength(0.5f);
    line->GetMaterial().SetTexture("Arrow");
    line->GetMaterial().SetTextureOffset("_BaseMap", Vector2(0.25f, 0.f));
    const DrawList& list = world.Collect(camera);
    ASSERT_EQ(list.Lines.size(), 1u);
    const LineBatch& batch = *list.Lines[0];
    EXPECT_EQ(batch.Texture, "Arrow");
    ASSERT_EQ(batch.Vertices.size(), 12u);  // two segments, two triangles each
    float minU = 1e9f, maxU = -1e9f;
    for (const LineVertex& v : batch.Vertices) {
        minU = std::min(minU, v.Uv.x);
        maxU = std::max(maxU, v.Uv.x);
    }
    // 5 units of line at 0.5 per repeat, shifted by the offset.
    EXPECT_FLOAT_EQ(minU, 0.25f);
    EXPECT_FLOAT_EQ(maxU, 10.25f);
    // The first segment runs along x: its ribbon is 0.5 wide across it.
    EXPECT_NEAR(glm::distance(batch.Vertices[0].Position, batch.Vertices[1].Position), 0.5f, 1e-4f);
    // Vertices 0 and 1 are the two edges of the ribbon at its start, so their midpoint is the
    // line's first point.
    EXPECT_NEAR((batch.Vertices[0].Position + batch.Vertices[1].Position).x * 0.5f, 0.f, 1e-4f);

    // The points now count from the object's position, so raising it to y = 1 lifts the first
    // point from 0 to 1.
    line->SetWorldSpace(false);
    line->GetTransform().SetPosition(Vector3(0.f, 1.f, 0.f));
    const DrawList& moved = world.Collect(camera);
    EXPECT_NEAR((moved.Lines[0]->Vertices[0].Position + moved.Lines[0]->Vertices[1].Position).y * 0.5f, 1.f, 1e-4f);

    line->SetPositionCount(1);  // a single point draws nothing
    EXPECT_TRUE(world.Collect(camera).Lines.empty());
}

TEST_F(RenderWorldTest, DirectionalLightSetsTheFrameLighting) {
    RenderWorld world(scene);
    // With no light in the scene the list carries the default lighting.
    EXPECT_EQ(world.Collect(camera).Light.Ambient, Lighting{}.Ambient);
    GameObject* sun = scene.CreateObject("Sun");
    sun->GetTransform().SetEulerAngles(Vector3(90.f, 0.f, 0.f));  // straight down
    auto* light = sun->AddComponent<DirectionalLight>();
    light->SetColor(Color{1.f, 0.5f, 0.f, 1.f});
    light->SetIntensity(0.5f);
    light->SetAmbient(Color{0.1f, 0.2f, 0.3f, 1.f});
    const Lighting l = world.Collect(camera).Light;
    EXPECT_NEAR(l.Direction.y, -1.f, 1e-5f);
    // Intensity scales the colour but not its alpha: 1 * 0.5 = 0.5 and 0.5 * 0.5 = 0.25. The
    // ambient colour checked next is not scaled.
    EXPECT_EQ(l.Light, (Color{0.5f, 0.25f, 0.f, 1.f}));
    EXPECT_EQ(l.Ambient, (Color{0.1f, 0.2f, 0.3f, 1.f}));
}

// Counts calls instead of setting a flag, so that a second notification would show.
struct StopCounter {
    int Stops = 0;
    void OnStopped() { ++Stops; }
};

TEST_F(RenderWorldTest, ParticleLayerEmitsForItsDurationThenStopsOnce) {
    auto* layer = scene.CreateObject("Fx")->AddComponent<ParticleLayer>();
    ParticleSettings& s = layer->GetSettings();
    s.PlayOnEnable = false;
    s.Rate = 10.f;
    s.Duration = 0.5f;
    s.Lifetime = 0.3f;
    s.Burst = 2;
    s.MaxParticles = 100;
    StopCounter counter;
    layer->SetStoppedListener(Callback::Of<&StopCounter::OnStopped>(&counter));
    layer->Play();
    // The burst is there as soon as Play returns, before any time has passed.
    EXPECT_EQ(layer->GetParticles().size(), 2u);
    for (int i = 0; i < 25; ++i) layer->Simulate(0.02f);  // 0.5 s
    EXPECT_FALSE(layer->IsEmitting());
    EXPECT_TRUE(layer->IsAlive());
    // Emission has ended but particles are still alive; the listener is called only once the last
    // of them is gone.
    EXPECT_EQ(counter.Stops, 0);
    // Ten a second: born at 0.1, 0.2 ... 0.5 s; those younger than 0.3 s are still alive.
    EXPECT_GE(layer->GetParticles().size(), 2u);
    // After 0.5 s those born at 0.3, 0.4 and 0.5 s remain. The sum of 25 float steps may fall just
    // short of 0.5 and miss the last birth, hence two or three.
    EXPECT_LE(layer->GetParticles().size(), 3u);
    // Another 0.4 s outlasts the 0.3 s lifetime, so even the youngest particle dies.
    for (int i = 0; i < 20; ++i) layer->Simulate(0.02f);
    EXPECT_FALSE(layer->IsAlive());
    EXPECT_EQ(counter.Stops, 1);
    for (int i = 0; i < 20; ++i) layer->Simulate(0.02f);
    EXPECT_EQ(counter.Stops, 1);
}

TEST_F(RenderWorldTest, ParticlesGrowAndFadeOverTheirLife) {
    auto* layer = scene.CreateObject("Fx")->AddComponent<ParticleLayer>();
    ParticleSettings& s = layer->GetSettings();
    s.PlayOnEnable = false;
    s.Rate = 0.f;
    s.Burst = 1;
    s.Lifetime = 1.f;
    s.StartSize = 0.2f;
    s.EndSize = 1.2f;
    s.StartAlpha = 1.f;
    s.EndAlpha = 0.f;
    s.Speed = 2.f;
    s.Direction = Vector3(0.f, 1.f, 0.f);
    layer->GetTransform().SetPosition(Vector3(3.f, 0.f, 0.f));
    layer->Play();
    layer->Simulate(0.5f);
    ASSERT_EQ(layer->GetParticles().size(), 1u);
    const Particle& p = layer->GetParticles()[0];
    // Halfway through a life of 1 s: the size is 0.2 + (1.2 - 0.2) * 0.5 = 0.7, the alpha is 0.5,
    // and a speed of 2 has carried the particle up by 1.
    EXPECT_NEAR(layer->GetSize(p), 0.7f, 1e-5f);
    EXPECT_NEAR(layer->GetAlpha(p), 0.5f, 1e-5f);
    // Particle positions are in world space and start from the layer's own, so x is 3 and not 0.
    EXPECT_NEAR(p.Position.x, 3.f, 1e-5f);
    EXPECT_NEAR(p.Position.y, 1.f, 1e-5f);
    RenderWorld world(scene);
    const DrawList& list = world.Collect(camera);
    ASSERT_EQ(list.Sprites.size(), 1u);
    EXPECT_NEAR(list.Sprites[0]->Instances[0].Tint.a, 0.5f, 1e-5f);
}

TEST_F(RenderWorldTest, ParticleLayerTicksWithTheFrameAndPlaysOnEnable) {
    auto* layer = scene.CreateObject("Fx")->AddComponent<ParticleLayer>();
    layer->GetSettings().Rate = 60.f;
    // Longer than the half second simulated below, so no particle dies while they are being
    // counted.
    layer->GetSettings().Lifetime = 5.f;
    EXPECT_TRUE(layer->IsEmitting());
    for (int i = 0; i < 30; ++i) engine.StepFrame(1.0 / 60.0);
    // 30 frames of 1/60 s at 60 a second make 30 particles; rounding in the summed steps may move
    // one across the end.
    EXPECT_NEAR(static_cast<float>(layer->GetParticles().size()), 30.f, 1.f);
    layer->GetGameObject().SetActive(false);
    // Deactivating the object drops the living particles at once instead of letting them run out.
    EXPECT_FALSE(layer->IsAlive());
}

}  // namespace
