// The GL back end on the offscreen driver: a meadow built by hand is drawn, and the colours are
// checked where the camera projects each thing.

#include <stb/stb_image.h>

#include <filesystem>

#include "content/Icons.h"
#include "content/Models.h"
#include "engine/Ui.h"
#include "render/RenderFixture.h"

using namespace engine;
namespace models = content::models;
using render_test::Rgb;
using render_test::TileCentre;

namespace {

// Draws real frames through the GL back end and judges them by the pixels read back. Each test
// fills a fresh scene, adds a camera, calls DrawFrame and then samples points, mostly by
// projecting a world position through that same camera. The order matters: projecting needs the
// camera, sampling needs a drawn frame, and a later change to the scene shows only after another
// DrawFrame. The window is shared by the whole suite while engine and scene are rebuilt for each
// test. Colours are mostly compared with ranges, since light and blending shift the exact values.
const Color HiveYellow{1.f, 0.92156863f, 0.015686275f, 1.f};
const Color OpenedGreen{0.45f, 0.8f, 0.3f, 1.f};
const Color ClosedGrey{0.62f, 0.6f, 0.6f, 1.f};

// Unlit, the hive's colour is about (255, 235, 4); the limits leave room for shading.
bool IsYellow(const Rgb& c) { return c.r > 200 && c.g > 170 && c.b < 80; }
// Compares channels with each other, so a tile in weaker light still passes. OpenedGreen is about
// (115, 204, 77), a lead of 89 over red and 127 over blue.
bool IsGreen(const Rgb& c) { return c.g > c.r + 40 && c.g > c.b + 40; }
bool IsGrey(const Rgb& c) {
    // Near-equal channels make a grey: ClosedGrey is about (158, 153, 153), a spread of 5. The
    // fixture's background, about (51, 89, 140), spreads over 89 and fails. The red limits shut
    // out black and white.
    return std::max({c.r, c.g, c.b}) - std::min({c.r, c.g, c.b}) < 20 && c.r > 70 && c.r < 230;
}

class RenderBackendTest : public render_test::RenderFixture {
protected:
    // Hive in the middle, opened tiles around it raised, closed tiles farther out lowered.
    void BuildMeadow() {
        AddCamera();
        GameObject* sun = scene->CreateObject("Sun");
        sun->GetTransform().SetEulerAngles(Vector3(50.f, 20.f, 0.f));
        sun->AddComponent<DirectionalLight>();
        const auto hex = meshes::Share(meshes::HexPrism(), "Hex");
        for (int q = -4; q <= 4; ++q)
            for (int r = -4; r <= 4; ++r) {
                // Distance from the hive in axial coordinates, where q + r stands in for the third
                // axis. (2, -3) gives max(2, 3, 1) = 3, while (1, 1) gives 2, as it touches no
                // side of the middle tile.
                const int ring = std::max({std::abs(q), std::abs(r), std::abs(q + r)});
                // The two loops cover a 9 by 9 rhombus; dropping its far corners, such as (4, 4)
                // at ring 8, leaves a hexagon of 61 tiles.
                if (ring > 4) continue;
                const Color c = ring == 0 ? HiveYellow : ring == 1 ? OpenedGreen : ClosedGrey;
                // The prism reaches 0.5 above its centre, so raised tops lie at y = 0.5 and
                // lowered ones at 0.2. Tests that probe tile tops depend on these heights.
                const float y = ring <= 1 ? 0.f : -0.3f;
                // Slightly narrower than the grid spacing, which leaves a gap between neighbouring
                // tiles; the height stays as it is.
                AddMesh(hex, c, TileCentre(q, r) + Vector3(0.f, y, 0.f), Vector3(0.97f, 1.f, 0.97f));
            }
    }
};

TEST_F(RenderBackendTest, TileColoursLandWhereTheCameraProjectsThem) {
    BuildMeadow();
    DrawFrame();
    const Vector3 top(0.f, 0.5f, 0.f);
    EXPECT_TRUE(IsYellow(PixelAtWorld(TileCentre(0, 0) + top))) << PixelAtWorld(TileCentre(0, 0) + top);
    for (auto [q, r] : {std::pair{1, 0}, {0, 1}, {-1, 1}, {-1, 0}, {0, -1}, {1, -1}})
        EXPECT_TRUE(IsGreen(PixelAtWorld(TileCentre(q, r) + top))) << q << "," << r << " "
                                                                  << PixelAtWorld(TileCentre(q, r) + top);
    // 0.5 for half the prism minus the 0.3 by which closed tiles are lowered. Probing at 0.5 would
    // project to a point shifted on the screen.
    const Vector3 lowered(0.f, 0.2f, 0.f);
    for (auto [q, r] : {std::pair{3, 0}, {-3, 0}, {0, 3}, {2, -3}})
        EXPECT_TRUE(IsGrey(PixelAtWorld(TileCentre(q, r) + lowered))) << q << "," << r << " "
                                                                     << PixelAtWorld(TileCentre(q, r) + lowered);
    // The top of the screen looks past the map at the sky colour.
    EXPECT_TRUE(IsBackground(PixelAt(5.f, static_cast<float>(pixelHeight) - 5.f))) << PixelAt(5.f, pixelHeight - 5.f);
}

TEST_F(RenderBackendTest, SurfacesFacingTheLightAreBrighterThanThoseFacingAway) {
    // The small step in z keeps the view from running exactly along the vertical, where the
    // camera's roll would be undefined.
    AddCamera({0.f, 10.f, -0.01f}, {0.f, 0.f, 0.f});
    GameObject* sun = scene->CreateObject("Sun");
    sun->GetTransform().SetEulerAngles(Vector3(45.f, 90.f, 0.f));  // travels along +x and down
    sun->AddComponent<DirectionalLight>();
    AddMesh(meshes::Share(meshes::Sphere(32, 24)), Color{0.8f, 0.8f, 0.8f, 1.f}, Vector3(0.f), Vector3(4.f));
    DrawFrame();
    // The light travels along (0.71, -0.71, 0). The surface at the upper left faces straight back
    // at it, while the one at the upper right is at right angles to it and gets no direct light.
    const Rgb lit = PixelAtWorld(Vector3(-1.4f, 1.4f, 0.f));
    const Rgb shaded = PixelAtWorld(Vector3(1.4f, 1.4f, 0.f));
    EXPECT_GT(lit.r, shaded.r + 80) << lit << " vs " << shaded;
    // The shaded side still gets the ambient light.
    EXPECT_GT(shaded.r, 60) << shaded;
}

TEST_F(RenderBackendTest, ScreenshotFileHoldsTheFrame) {
    BuildMeadow();
    DrawFrame();
    // The process id keeps test processes running at the same time from writing to one file.
    const auto path = std::filesystem::temp_directory_path() / ("hexhive_render_" + std::to_string(::getpid()) + ".png");
    std::string error;
    ASSERT_TRUE(Backend().Screenshot(path.string(), &error)) << error;
    int w = 0, h = 0, n = 0;
    // The last argument asks for four channels whatever the file holds, so a pixel is 4 bytes, as
    // in the read-back buffer. The file's own channel count goes to n.
    unsigned char* png = stbi_load(path.string().c_str(), &w, &h, &n, 4);
    ASSERT_NE(png, nullptr);
    EXPECT_EQ(w, pixelWidth);
    EXPECT_EQ(h, pixelHeight);
    // Same pixels as read back, with the PNG's first row at the top of the screen.
    for (auto [x, y] : {std::pair{0, 0}, {w / 2, h / 2}, {w - 1, h - 1}, {w / 3, (2 * h) / 3}}) {
        // Both buffers start with the top row, so one index serves for both. An upside-down file
        // would put other rows under these points.
        const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4;
        EXPECT_EQ(png[i], pixels[i]);
        EXPECT_EQ(png[i + 1], pixels[i + 1]);
        EXPECT_EQ(png[i + 2], pixels[i + 2]);
    }
    const Vector3 hive = camera->WorldToScreenPoint(Vector3(0.f, 0.5f, 0.f));
    // Screen points count y from the bottom and PNG rows from the top: in an image 640 high, y =
    // 400 is row 239.
    const size_t i = (static_cast<size_t>(h - 1 - static_cast<int>(hive.y)) * static_cast<size_t>(w) +
                      static_cast<size_t>(hive.x)) * 4;
    EXPECT_TRUE(IsYellow(Rgb{png[i], png[i + 1], png[i + 2]}));
    stbi_image_free(png);
    std::filesystem::remove(path);
}

TEST_F(RenderBackendTest, ManyCopiesOfAMeshAreOneDrawCallWithTheirOwnColours) {
    AddCamera({0.f, 30.f, -0.01f}, {0.f, 0.f, 0.f});
    const auto body = meshes::Share(models::BeeBody());
    const auto wing = meshes::Share(models::BeeWing());
    // 5,000 bees with two wings each (one mirrored), all in view.
    for (int i = 0; i < 5000; ++i) {
        // A grid of 100 columns and 50 rows: x runs from -8.5 to 8.33 and z from -11 to 10.56,
        // which leaves z = 13 free for the two boxes.
        const Vector3 at(static_cast<float>(i % 100) * 0.17f - 8.5f, 0.f, static_cast<float>(i / 100) * 0.44f - 11.f);
        MeshRenderer* bee = AddMesh(body, Color{}, at);
        for (float side : {1.f, -1.f}) {
            GameObject* w = scene->CreateObject("Wing", &bee->GetTransform());
            // The offset changes sign together with the scale, so each wing hinges on its own side
            // of the body.
            w->GetTransform().SetLocalPosition(Vector3(0.05f * side, 0.08f, 0.f));
            // A scale of -1 in x mirrors the wing and reverses its winding on screen, so it can't
            // share a draw call with the unmirrored one under the same culling state.
            w->GetTransform().SetLocalScale(Vector3(side, 1.f, 1.f));
            w->AddComponent<MeshRenderer>(wing, Material(Color{1.f, 1.f, 1.f, 0.6f}));
        }
    }
    // Two big boxes of one mesh in different colours.
    const auto box = meshes::Share(meshes::Box());
    AddMesh(box, Color{1.f, 0.f, 0.f, 1.f}, Vector3(-4.f, 1.f, 13.f), Vector3(2.f));
    AddMesh(box, Color{0.f, 0.f, 1.f, 1.f}, Vector3(4.f, 1.f, 13.f), Vector3(2.f));
    DrawFrame();
    EXPECT_LT(Backend().GetDrawCalls(), 100);
    // Body, wing, mirrored wing, box: four batches and nothing else in this scene.
    EXPECT_EQ(Backend().GetDrawCalls(), 4);
    // The mirrored wing has as many triangles as the other, so both sides are covered by the
    // factor 2.
    const long long expected = 5000LL * (meshes::TriangleCount(*body) + 2LL * meshes::TriangleCount(*wing)) +
                               2LL * meshes::TriangleCount(*box);
    EXPECT_EQ(Backend().GetTriangles(), expected);
    const Rgb left = PixelAtWorld(Vector3(-4.f, 2.f, 13.f)), right = PixelAtWorld(Vector3(4.f, 2.f, 13.f));
    EXPECT_TRUE(left.r > 150 && left.g < 40 && left.b < 40) << left;
    EXPECT_TRUE(right.b > 150 && right.r < 40 && right.g < 40) << right;
}

TEST_F(RenderBackendTest, LineRibbonScrollsItsPatternWithTheBaseMapOffset) {
    AddCamera({0.f, 10.f, -0.01f}, {0.f, 0.f, 0.f});
    GameObject* go = scene->CreateObject("Line");
    auto* line = go->AddComponent<LineRenderer>();
    line->SetPositions({Vector3(-4.f, 0.f, 0.f), Vector3(4.f, 0.f, 0.f)});
    line->SetWidth(0.6f);
    // The line is 8 units long, so the pattern repeats four times along it.
    line->SetTextureRepeatLength(2.f);
    Material honey(Color{1.f, 0.7f, 0.1f, 1.f});
    honey.SetTexture("Dash");
    line->SetMaterial(honey);
    // Dashes cover roughly the first half of every 2-unit repeat: a point 0.7 units into a repeat
    // is on a dash; half a repeat later it is in a gap.
    const Vector3 probe(-4.f + 0.7f, 0.f, 0.f);
    DrawFrame();
    const Rgb dash = PixelAtWorld(probe);
    EXPECT_TRUE(dash.r > 200 && dash.g > 140 && dash.b < 80) << dash;
    // The ribbon is 0.6 wide and so ends 0.3 from its middle; 1.5 is well outside.
    EXPECT_TRUE(IsBackground(PixelAtWorld(Vector3(0.f, 0.f, 1.5f))));  // beside the line

    // The offset is counted in repeats, not world units. The probe sits at 0.7 / 2 = 0.35 of a
    // repeat and moves to 0.85, in the second half where the gap is.
    line->GetMaterial().SetTextureOffset("_BaseMap", Vector2(0.5f, 0.f));
    DrawFrame();
    EXPECT_TRUE(IsBackground(PixelAtWorld(probe))) << PixelAtWorld(probe);
}

TEST_F(RenderBackendTest, ParticlesShowAtTheirLayerInItsMaterialColour) {
    AddCamera({0.f, 10.f, -0.01f}, {0.f, 0.f, 0.f});
    GameObject* go = scene->CreateObject("Marker");
    go->GetTransform().SetPosition(Vector3(2.f, 0.f, 1.f));
    auto* layer = go->AddComponent<ParticleLayer>();
    ParticleSettings& s = layer->GetSettings();
    s.PlayOnEnable = false;
    // A burst of one with no rate leaves a single sprite. With start and end values equal below,
    // its size and alpha don't depend on its age when the frame is drawn.
    s.Burst = 1;
    s.Rate = 0.f;
    s.StartSize = s.EndSize = 1.5f;
    s.StartAlpha = s.EndAlpha = 1.f;
    s.Lifetime = 10.f;
    layer->SetMaterial(Material(Color{0.1f, 1.f, 0.2f, 1.f}));
    layer->Play();
    DrawFrame();
    const Rgb centre = PixelAtWorld(Vector3(2.f, 0.f, 1.f));
    EXPECT_TRUE(centre.g > 180 && centre.r < 90) << centre;
    EXPECT_TRUE(IsBackground(PixelAtWorld(Vector3(-2.f, 0.f, 1.f))));
    layer->GetMaterial().SetColor(Color{0.1f, 1.f, 0.2f, 0.f});  // faded out by a colour tween
    DrawFrame();
    EXPECT_TRUE(IsBackground(PixelAtWorld(Vector3(2.f, 0.f, 1.f))));
}

TEST_F(RenderBackendTest, ScreenSpaceTextAndShapesAreDrawnInTheirRectangles) {
    AddCamera();
    GameObject* canvasObject = scene->CreateObject("Canvas");
    canvasObject->AddComponent<Canvas>();
    GameObject* panel = scene->CreateObject("Panel", &canvasObject->GetTransform());
    auto* panelRect = panel->AddComponent<UiRect>();
    // Anchored and pivoted at the bottom left, the panel covers x from 20 to 260 and y from 500 to
    // 590. The pixel loops below stay 5 inside those edges.
    panelRect->SetLayout(Vector2(0.f), Vector2(0.f), Vector2(0.f), Vector2(240.f, 90.f), Vector2(20.f, 500.f));
    auto* back = panel->AddComponent<ProceduralImage>();
    back->SetColor(Color{0.1f, 0.1f, 0.12f, 1.f});
    back->SetRadius(16.f);
    GameObject* label = scene->CreateObject("Coins", &panel->GetTransform());
    auto* labelRect = label->AddComponent<UiRect>();
    // Anchors from 0 to 1 with no extra size stretch the label over the whole panel.
    labelRect->SetLayout(Vector2(0.f), Vector2(1.f), Vector2(0.5f), Vector2(0.f), Vector2(0.f));
    auto* text = label->AddComponent<Text>();
    text->SetText("12,345");
    text->SetFontSize(56.f);
    text->SetColor(Color{1.f, 1.f, 1.f, 1.f});
    GameObject* coin = scene->CreateObject("Coin", &canvasObject->GetTransform());
    auto* coinRect = coin->AddComponent<UiRect>();
    // The pivot is in the middle, so (300, 300) is the coin's centre and it reaches 40 pixels each
    // way.
    coinRect->SetLayout(Vector2(0.f), Vector2(0.f), Vector2(0.5f), Vector2(80.f, 80.f), Vector2(300.f, 300.f));
    auto* coinImage = coin->AddComponent<Image>();
    coinImage->SetShape(content::Icons().Coin);
    DrawFrame();

    // Inside the panel: white text pixels and the dark panel; outside: none of either.
    int white = 0, dark = 0;
    for (int y = 505; y < 585; ++y)
        for (int x = 25; x < 255; ++x) {
            const Rgb c = PixelAt(static_cast<float>(x), static_cast<float>(y));
            // Comparisons add 0 or 1. Edge pixels of the glyphs blend white with the panel and may
            // fall in neither count, so only minimum counts are asked for, out of 230 * 80 = 18400
            // pixels.
            white += c.r > 220 && c.g > 220 && c.b > 220;
            dark += c.r < 40 && c.g < 40 && c.b < 45;
        }
    EXPECT_GT(white, 500);
    EXPECT_GT(dark, 5000);
    // The rounded corner leaves the very corner pixel to the scene below.
    EXPECT_FALSE(PixelAt(20.5f, 500.5f).r < 40 && PixelAt(20.5f, 500.5f).b < 45);
    // The panel ends at y = 590, so text running over its upper edge would show here.
    const Rgb above = PixelAt(130.f, 600.f);
    EXPECT_FALSE(above.r > 220 && above.g > 220 && above.b > 220) << above;
    const Rgb gold = PixelAt(300.f, 300.f);
    EXPECT_TRUE(gold.r > 200 && gold.g > 120 && gold.b < 90) << gold;
    // A screen-space batch and nothing drawn in 3D: one draw call.
    EXPECT_EQ(Backend().GetDrawCalls(), 1);
}

// A panel placed at a node's world-to-screen point carries the node's depth in z; a screen-space
// element is drawn at its x and y whatever that depth.
TEST_F(RenderBackendTest, ScreenSpaceElementAtAProjectedPointIsDrawnWhateverItsDepth) {
    AddCamera();
    GameObject* canvasObject = scene->CreateObject("Canvas");
    canvasObject->AddComponent<Canvas>();
    const float depths[] = {0.f, 0.5f, 17.f, 250.f};
    for (size_t i = 0; i < std::size(depths); ++i) {
        GameObject* root = scene->CreateObject("Root", &canvasObject->GetTransform());
        root->AddComponent<UiRect>()->SetLayout(Vector2(0.f), Vector2(0.f), Vector2(0.5f), Vector2(1.f),
                                                Vector2(0.f));
        // The roots stand at x = 60, 140, 220 and 300. Cards 60 wide leave 20 pixels between them,
        // so one card can't cover for another that is missing.
        root->GetTransform().SetPosition(Vector3(60.f + 80.f * static_cast<float>(i), 300.f, depths[i]));
        GameObject* card = scene->CreateObject("Card", &root->GetTransform());
        // The card is centred 50 above its root, at y = 350, where the pixel is read below.
        card->AddComponent<UiRect>()->SetLayout(Vector2(0.5f), Vector2(0.5f), Vector2(0.5f), Vector2(60.f, 60.f),
                                                Vector2(0.f, 50.f));
        card->AddComponent<ProceduralImage>()->SetColor(Color{1.f, 0.f, 1.f, 1.f});
    }
    DrawFrame();
    for (size_t i = 0; i < std::size(depths); ++i) {
        const Rgb c = PixelAt(60.f + 80.f * static_cast<float>(i), 350.f);
        EXPECT_TRUE(c.r > 240 && c.g < 15 && c.b > 240) << "depth " << depths[i] << ": " << c;
    }
}

TEST_F(RenderBackendTest, WorldSpaceLabelFloatsOverItsTile) {
    AddCamera();
    GameObject* canvasObject = scene->CreateObject("Price");
    auto* canvas = canvasObject->AddComponent<Canvas>();
    canvas->SetRenderMode(CanvasRenderMode::WorldSpace);
    // In world units here: the label is 2 wide and 1 high.
    canvas->SetSize(Vector2(2.f, 1.f));
    canvasObject->GetTransform().SetPosition(TileCentre(1, 1) + Vector3(0.f, 1.f, 0.f));
    // Facing the camera: the canvas is seen looking along its +z.
    canvasObject->GetTransform().SetRotation(camera->GetTransform().GetRotation());
    GameObject* tag = scene->CreateObject("Tag", &canvasObject->GetTransform());
    auto* rect = tag->AddComponent<UiRect>();
    // Stretched over the whole canvas, so the tag's size is the canvas's 2 by 1.
    rect->SetLayout(Vector2(0.f), Vector2(1.f), Vector2(0.5f), Vector2(0.f), Vector2(0.f));
    tag->AddComponent<ProceduralImage>()->SetColor(Color{0.9f, 0.1f, 0.6f, 1.f});
    DrawFrame();
    const Rgb c = PixelAtWorld(TileCentre(1, 1) + Vector3(0.f, 1.f, 0.f));
    EXPECT_TRUE(c.r > 200 && c.g < 60 && c.b > 120) << c;
    // The label reaches 1 to either side of its centre, so 1.5 along the camera's right is beside
    // it. No tiles are built in this test, which leaves only background there.
    EXPECT_TRUE(IsBackground(PixelAtWorld(TileCentre(1, 1) + Vector3(0.f, 1.f, 0.f) +
                                          camera->GetTransform().Right() * 1.5f)));
}

}  // namespace
