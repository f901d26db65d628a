// The interface atlas: glyph layout from DejaVu Sans and the icons registered and painted in code.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "content/Icons.h"
#include "engine/Icons.h"
#include "engine/sdl/UiAtlas_internal.h"

using namespace engine;
using namespace engine::sdl;

namespace {

// Every UiAtlasTest test needs the DejaVu fonts in this folder: without them Build fails and SetUp
// stops each test before its body.
const char* FontFolder = "/usr/share/fonts/truetype/dejavu";

// Starts inside out, Min at 1e9 and Max at -1e9, so the first quad replaces both. An empty list of
// quads leaves it inside out, which is why the tests check the number of quads or lines first.
struct Bounds {
    Vector2 Min{1e9f}, Max{-1e9f};
};

Bounds BoundsOf(const std::vector<GlyphQuad>& quads) {
    Bounds b;
    for (const GlyphQuad& q : quads) {
        b.Min = glm::min(b.Min, q.Min);
        b.Max = glm::max(b.Max, q.Max);
    }
    return b;
}

class UiAtlasTest : public ::testing::Test {
protected:
    // One atlas is built for the whole suite. content::Icons() comes before Build because an atlas
    // holds just the icons registered by then. The outcome is stored instead of asserted here, so
    // that SetUp can report it for each test.
    static void SetUpTestSuite() {
        content::Icons();
        _atlas = new UiAtlas();
        _built = _atlas->Build(FontFolder, &_error);
    }
    static void TearDownTestSuite() { delete _atlas; }
    // A fatal failure in SetUp keeps the test body from running, so no test reads an atlas whose
    // build failed.
    void SetUp() override { ASSERT_TRUE(_built) << _error; }
    // Tests get the shared atlas as const, so none can change what a later one sees.
    const UiAtlas& Atlas() const { return *_atlas; }

private:
    static inline UiAtlas* _atlas = nullptr;
    static inline bool _built = false;
    static inline std::string _error;
};

TEST_F(UiAtlasTest, TextSitsWhereItsAlignmentPutsIt) {
    const Vector2 box(400.f, 100.f);
    struct Case {
        TextAlignment Align;
        float X;  // 0 left, 0.5 centre, 1 right: where the ink's matching edge or middle sits
        // 1 is the top of the box, 0.5 its middle and 0 its bottom, with y growing upwards. The
        // checks below compare X and Y exactly with 0 and 1, so any other value is taken as
        // centred.
        float Y;
    };
    const Case cases[] = {
        {TextAlignment::TopLeft, 0.f, 1.f},   {TextAlignment::Top, 0.5f, 1.f},   {TextAlignment::TopRight, 1.f, 1.f},
        {TextAlignment::Left, 0.f, 0.5f},     {TextAlignment::Center, 0.5f, 0.5f}, {TextAlignment::Right, 1.f, 0.5f},
        {TextAlignment::BottomLeft, 0.f, 0.f}, {TextAlignment::Bottom, 0.5f, 0.f}, {TextAlignment::BottomRight, 1.f, 0.f},
    };
    for (const Case& c : cases) {
        std::vector<GlyphQuad> quads;
        // The result is the number of lines. The text has to fit the 400 units of the box on one
        // line, or the edge checks below would measure wrapped text.
        EXPECT_EQ(Atlas().LayoutText("HEX 1,250", 40.f, false, c.Align, box, quads), 1);
        ASSERT_EQ(quads.size(), 8u);  // the space has no glyph quad
        const Bounds b = BoundsOf(quads);
        // Glyph quads carry the distance-field padding (6 atlas px at 48 px, so 5 units here).
        const float pad = 6.f * 40.f / 48.f + 4.f;
        // Left alignment is judged by the ink's left edge, right by its right edge and centre by
        // the midpoint. In this box they must land near 0, 400 and 200, give or take pad, which is
        // 5 + 4 = 9.
        const float x = c.X == 0.f ? b.Min.x : c.X == 1.f ? b.Max.x : (b.Min.x + b.Max.x) * 0.5f;
        EXPECT_NEAR(x, c.X * box.x, pad) << static_cast<int>(c.Align);
        // The lower limit gives 12 units more room than the upper one: quads may reach from -21 up
        // to 109 in a box 100 high.
        EXPECT_GE(b.Min.y, -pad - 12.f) << static_cast<int>(c.Align);
        EXPECT_LE(b.Max.y, box.y + pad) << static_cast<int>(c.Align);
        // Vertical placement is checked by bands, not exact positions: in a box 100 high the
        // middle must lie above 60 for top, below 40 for bottom and within 10 of 50 for centre.
        const float middle = (b.Min.y + b.Max.y) * 0.5f;
        if (c.Y == 1.f) {
            EXPECT_GT(middle, box.y * 0.6f) << static_cast<int>(c.Align);
        } else if (c.Y == 0.f) {
            EXPECT_LT(middle, box.y * 0.4f) << static_cast<int>(c.Align);
        } else {
            EXPECT_NEAR(middle, box.y * 0.5f, box.y * 0.1f) << static_cast<int>(c.Align);
        }
    }
}

TEST_F(UiAtlasTest, LongTextWrapsAtSpacesToFitTheBox) {
    std::vector<GlyphQuad> quads;
    const int lines = Atlas().LayoutText("Drag from the hive to a flower to build a road", 30.f, false,
                                         TextAlignment::Center, Vector2(260.f, 200.f), quads);
    EXPECT_GE(lines, 3);
    const Bounds b = BoundsOf(quads);
    // The quads may pass the box by 6 units on each side, since the glyph padding at this size, 6
    // * 30 / 48 = 3.75, sticks out beyond the ink.
    EXPECT_GE(b.Min.x, -6.f);
    EXPECT_LE(b.Max.x, 266.f);
    // Explicit line breaks count too; bold text is wider than regular.
    quads.clear();
    // The box has no width or height, yet the count must be exactly 3: the two line breaks alone
    // decide it.
    EXPECT_EQ(Atlas().LayoutText("a\nb\nc", 30.f, false, TextAlignment::Center, Vector2(0.f), quads), 3);
    EXPECT_GT(Atlas().MeasureLine("MAX", 30.f, true), Atlas().MeasureLine("MAX", 30.f, false));
    // Widths scale in proportion to the text size, so doubling 30 to 60 must double the measured
    // line.
    EXPECT_NEAR(Atlas().MeasureLine("MAX", 60.f, false), 2.f * Atlas().MeasureLine("MAX", 30.f, false), 0.01f);
}

TEST_F(UiAtlasTest, GlyphsComeFromTheAtlasWithInkInThem) {
    std::vector<GlyphQuad> quads;
    // These two characters take two and three bytes in UTF-8. Getting 2 quads from 5 bytes shows
    // that layout goes by codepoint, not by byte.
    Atlas().LayoutText("é€", 48.f, true, TextAlignment::Center, Vector2(200.f, 100.f), quads);
    ASSERT_EQ(quads.size(), 2u);
    const auto& px = Atlas().GetPixels();
    for (const GlyphQuad& q : quads) {
        // The distance field's inside (alpha above the edge value) shows at the glyph's middle rows.
        int inside = 0;
        // The quad's UVs run from 0 to 1 over the atlas, so multiplying by its size gives texels.
        // The start is included and the end is not.
        const int x0 = static_cast<int>(q.UvMin.x * UiAtlas::Width), x1 = static_cast<int>(q.UvMax.x * UiAtlas::Width);
        const int y0 = static_cast<int>(q.UvMin.y * UiAtlas::Height), y1 = static_cast<int>(q.UvMax.y * UiAtlas::Height);
        // Each texel has four bytes with alpha at offset 3. The casts to size_t come before the
        // multiplication, so the index is not worked out in int.
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) inside += px[(static_cast<size_t>(y) * UiAtlas::Width + static_cast<size_t>(x)) * 4 + 3] > 128;
        EXPECT_GT(inside, 20);
    }
}

TEST(Utf8Test, CodepointsDecodeAndBadBytesReadAsReplacement) {
    struct Case {
        std::string Text;
        std::vector<std::uint32_t> Expected;
    };
    // For the three-byte case, E2 82 AC gives 2, 02 and 2C as payload bits, and 0x2000 + 0x80 +
    // 0x2C = 0x20AC. The literals before "a" are split because a hex escape would otherwise take
    // the letter as another digit.
    const Case cases[] = {
        {"A1", {'A', '1'}},
        {"\xC3\xA9", {0xE9}},
        {"\xE2\x82\xAC!", {0x20AC, '!'}},
        {"\xF0\x9F\x90\x9D", {0x1F41D}},
        {"\xE2\x82", {0xFFFD}},        // cut short
        {"\xFF" "a", {0xFFFD, 'a'}},   // not a lead byte
        {"\xC3" "a", {0xFFFD, 'a'}},   // a lead byte without its continuation
    };
    for (const Case& c : cases) {
        std::vector<std::uint32_t> got;
        // The loop has no step of its own: NextCodepoint moves i past what it read, and must do so
        // for bad bytes too or the loop would not end. A bad lead byte uses up just itself, so the
        // "a" after it still decodes, while the cut-short pair yields a single replacement.
        for (size_t i = 0; i < c.Text.size();) got.push_back(NextCodepoint(c.Text, i));
        EXPECT_EQ(got, c.Expected) << c.Text;
    }
}

TEST(IconsTest, IconsFillTheirMiddlesAndLeaveTheirCornersClear) {
    constexpr int size = 64;
    const content::GameIcons& icons = content::Icons();
    const IconRegistry& registry = IconRegistry::Get();
    // The painter takes its stride in bytes, here 64 * 4 = 256. Find gives null for a shape that
    // is not registered and the lambda dereferences it, so the loop below asserts on Find first.
    auto draw = [&registry](ImageShape shape, std::uint8_t* px) { registry.Find(shape)->Paint(px, size * 4, size); };
    auto name = [&registry](ImageShape shape) { return registry.Find(shape)->Name; };
    struct Case {
        ImageShape Shape;
        int X, Y;  // a pixel the icon must cover
    };
    const Case cases[] = {
        {icons.Coin, 32, 32},        {icons.LockClosed, 16, 42},   {icons.LockOpen, 16, 42}, {icons.Hand, 30, 8},
        {icons.Bee, 34, 38},         {icons.Gear, 32, 16},         {icons.SoundOn, 12, 32},  {icons.SoundOff, 12, 32},
        {icons.VibrationOn, 32, 14}, {icons.VibrationOff, 22, 14}, {icons.Cross, 32, 32},    {icons.Play, 30, 32},
        {icons.Arrow, 32, 32},       {icons.Ring, 32, 7},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> px(size * size * 4, 0);
        ASSERT_NE(registry.Find(c.Shape), nullptr);
        draw(c.Shape, px.data());
        // The index picks the alpha of pixel (X, Y) in tightly packed rows. For the ring at (32,
        // 7) it is (7 * 64 + 32) * 4 + 3 = 1923.
        EXPECT_GT(px[static_cast<size_t>((c.Y * size + c.X) * 4 + 3)], 200) << name(c.Shape);
        // Byte 3 is the alpha of pixel (0, 0). The buffer starts zeroed, so this holds as long as
        // the painter leaves that corner alone.
        EXPECT_EQ(px[3], 0) << name(c.Shape);
    }
    // The gear has a hole; the coin is gold whatever the tint.
    std::vector<std::uint8_t> gear(size * size * 4, 0), coin(size * size * 4, 0);
    draw(icons.Gear, gear.data());
    EXPECT_LT(gear[static_cast<size_t>((32 * size + 32) * 4 + 3)], 50);
    // So has the ring: the flower under the tap hint stays in view.
    std::vector<std::uint8_t> ring(size * size * 4, 0);
    draw(icons.Ring, ring.data());
    EXPECT_EQ(ring[static_cast<size_t>((32 * size + 32) * 4 + 3)], 0);
    draw(icons.Coin, coin.data());
    const std::uint8_t* c = &coin[static_cast<size_t>((32 * size + 32) * 4)];
    EXPECT_TRUE(c[0] > 200 && c[1] > 120 && c[2] < 60);
    // The registry holds registered icons only; a built-in shape such as Hexagon is not found in
    // it.
    EXPECT_EQ(registry.Find(ImageShape::Hexagon), nullptr);
}

TEST_F(UiAtlasTest, SpriteNamesMatchShapesWithoutRegardToCase) {
    // Starts as a shape that none of the lookups should give, so the first match has to write to
    // it.
    ImageShape s = ImageShape::Rectangle;
    EXPECT_TRUE(Atlas().ShapeForSprite("lockopen", s));
    EXPECT_EQ(s, content::Icons().LockOpen);
    EXPECT_TRUE(Atlas().ShapeForSprite("Coin", s));
    EXPECT_EQ(s, content::Icons().Coin);
    EXPECT_FALSE(Atlas().ShapeForSprite("Coins", s));
    // A name that is not found leaves the output as it was, here still the coin from the lookup
    // before.
    EXPECT_EQ(s, content::Icons().Coin);
    EXPECT_NE(Atlas().GetIcon(content::Icons().Bee), nullptr);
    // A built-in shape has no icon region in the atlas, so callers must be ready for null.
    EXPECT_EQ(Atlas().GetIcon(ImageShape::Circle), nullptr);
}

TEST(UiAtlasFontsTest, MissingFontsLeaveIconsWorkingAndSayWhy) {
    content::Icons();
    UiAtlas atlas;
    std::string error;
    // Build returns false without fonts, but the atlas stays usable: text lays out to 0 lines and
    // no quads, while the icons are still there.
    EXPECT_FALSE(atlas.Build("/nonexistent-font-folder", &error));
    EXPECT_NE(error.find("DejaVuSans.ttf"), std::string::npos) << error;
    EXPECT_FALSE(atlas.HasFont(false));
    std::vector<GlyphQuad> quads;
    EXPECT_EQ(atlas.LayoutText("123", 30.f, false, TextAlignment::Center, Vector2(100.f), quads), 0);
    EXPECT_TRUE(quads.empty());
    EXPECT_NE(atlas.GetIcon(content::Icons().Coin), nullptr);
}

}  // namespace

// The glyphs' distance fields are kept in a cache file: a second build reads them and makes the
// same atlas without rendering; another bake size, or a damaged file, renders them again.
TEST(UiAtlasCacheTest, ASecondBuildReadsTheCacheAndAChangedSizeRendersAgain) {
    // The process id in the folder name keeps test processes running side by side from reading
    // each other's cache.
    const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                      ("hexhive-atlas-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string cache = (dir / "uiatlas.cache").string();

    UiAtlas first;
    std::string error;
    ASSERT_TRUE(first.Build(FontFolder, &error, cache)) << error;
    EXPECT_TRUE(first.RenderedGlyphs());
    ASSERT_TRUE(std::filesystem::exists(cache));

    UiAtlas second;
    ASSERT_TRUE(second.Build(FontFolder, &error, cache)) << error;
    EXPECT_FALSE(second.RenderedGlyphs()) << "a second start renders the glyphs again";
    EXPECT_EQ(second.GetPixels(), first.GetPixels());
    std::vector<GlyphQuad> a, b;
    // Equal pixels are not enough: the glyph placement must survive the trip through the cache
    // too, so the same text is laid out by both atlases and compared quad by quad.
    first.LayoutText("Hexhive 1.5K", 30.f, true, TextAlignment::Center, Vector2(400.f, 60.f), a);
    second.LayoutText("Hexhive 1.5K", 30.f, true, TextAlignment::Center, Vector2(400.f, 60.f), b);
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].Min, b[i].Min);
        EXPECT_EQ(a[i].UvMax, b[i].UvMax);
    }

    UiAtlas resized;
    // The bake size has to be set before Build, which decides by it whether the cached glyphs fit.
    resized.SetBakeSize(40.f);
    ASSERT_TRUE(resized.Build(FontFolder, &error, cache)) << error;
    EXPECT_TRUE(resized.RenderedGlyphs()) << "a changed size must not use the old glyphs";
    // The resized build replaced the cache with glyphs of size 40, so a second atlas of that size
    // can read them.
    UiAtlas again;
    again.SetBakeSize(40.f);
    ASSERT_TRUE(again.Build(FontFolder, &error, cache)) << error;
    EXPECT_FALSE(again.RenderedGlyphs());
    EXPECT_EQ(again.GetPixels(), resized.GetPixels());

    // A cache cut short is rendered over, never read past its end.
    std::filesystem::resize_file(cache, std::filesystem::file_size(cache) / 2);
    UiAtlas damaged;
    damaged.SetBakeSize(40.f);
    ASSERT_TRUE(damaged.Build(FontFolder, &error, cache)) << error;
    EXPECT_TRUE(damaged.RenderedGlyphs());
    EXPECT_EQ(damaged.GetPixels(), resized.GetPixels());

    // With an error_code, remove_all reports a failed clean-up there instead of throwing and
    // failing the test.
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

// Glyphs made at build time are read first, and then no cache is written; a build-time file of
// other settings (or an empty one, from a build without the fonts) is passed over for the cache.
TEST(UiAtlasCacheTest, GlyphsMadeAtBuildTimeAreUsedWhenTheyMatch) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("hexhive-atlas-prebuilt-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string prebuilt = (dir / "uiatlas.glyphs").string();
    const std::string cache = (dir / "uiatlas.cache").string();
    std::string error;
    UiAtlas made;
    // The build-time file is made by passing its path as the cache, so both files share one
    // format.
    ASSERT_TRUE(made.Build(FontFolder, &error, prebuilt)) << error;

    UiAtlas read;
    ASSERT_TRUE(read.Build(FontFolder, &error, cache, prebuilt)) << error;
    EXPECT_FALSE(read.RenderedGlyphs());
    EXPECT_TRUE(read.PrebuiltGlyphs());
    EXPECT_EQ(read.GetPixels(), made.GetPixels());
    // The cache path was given but nothing was rendered, so no file may appear there.
    EXPECT_FALSE(std::filesystem::exists(cache));

    UiAtlas resized;
    resized.SetBakeSize(40.f);
    // The build-time glyphs have another size and no cache exists yet, so this build renders them
    // and writes the cache that the next atlas reads.
    ASSERT_TRUE(resized.Build(FontFolder, &error, cache, prebuilt)) << error;
    EXPECT_TRUE(resized.RenderedGlyphs()) << "glyphs of another size must not be used";
    UiAtlas again;
    again.SetBakeSize(40.f);
    ASSERT_TRUE(again.Build(FontFolder, &error, cache, prebuilt)) << error;
    EXPECT_FALSE(again.RenderedGlyphs());
    EXPECT_FALSE(again.PrebuiltGlyphs()) << "the cache holds this size";

    std::ofstream(prebuilt, std::ios::trunc).close();
    // The cache goes as well, so neither file can supply glyphs and rendering is the only way
    // left.
    std::filesystem::remove(cache);
    UiAtlas fromEmpty;
    ASSERT_TRUE(fromEmpty.Build(FontFolder, &error, cache, prebuilt)) << error;
    EXPECT_TRUE(fromEmpty.RenderedGlyphs());
    EXPECT_EQ(fromEmpty.GetPixels(), made.GetPixels());

    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

// Icons belong to whoever registers them: one registered here is painted into the next atlas
// built and found by its name as a sprite. The cache keeps glyphs only, so it still serves.
TEST(UiAtlasCacheTest, ARegisteredIconIsPaintedBesideTheCachedGlyphs) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("hexhive-icons-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string cache = (dir / "uiatlas.cache").string();
    std::string error;
    UiAtlas before;
    ASSERT_TRUE(before.Build(FontFolder, &error, cache)) << error;

    // A square in the middle of the cell, red; the rest left clear.
    const IconPainter square = [](std::uint8_t* rgba, int stride, int size) {
        // Covers the middle half in both directions: at size 64 that is pixels 16 to 47. Rows are
        // stepped by the given stride, not by size * 4, because the cell may sit inside a wider
        // image.
        for (int y = size / 4; y < size * 3 / 4; ++y)
            for (int x = size / 4; x < size * 3 / 4; ++x) {
                std::uint8_t* p = rgba + y * stride + x * 4;
                p[0] = 255, p[1] = 0, p[2] = 0, p[3] = 255;
            }
    };
    // Nothing here takes the icon out of the registry again, so atlases built later in the same
    // process hold it too.
    const ImageShape shape = IconRegistry::Get().Register("AtlasTestSquare", square);
    // Icon values start at FirstIcon, which keeps them apart from the built-in shapes.
    EXPECT_GE(static_cast<int>(shape), static_cast<int>(ImageShape::FirstIcon));
    EXPECT_EQ(IconRegistry::Get().Register("AtlasTestSquare", square), shape) << "the same name, the same shape";
    EXPECT_EQ(before.GetIcon(shape), nullptr) << "an atlas holds the icons registered when it was built";

    UiAtlas after;
    ASSERT_TRUE(after.Build(FontFolder, &error, cache)) << error;
    EXPECT_FALSE(after.RenderedGlyphs()) << "the glyphs come from the cache whatever the icons";
    const AtlasRegion* region = after.GetIcon(shape);
    ASSERT_NE(region, nullptr);
    auto texel = [&after](Vector2 uv) {
        const int x = static_cast<int>(uv.x * UiAtlas::Width), y = static_cast<int>(uv.y * UiAtlas::Height);
        return &after.GetPixels()[(static_cast<size_t>(y) * UiAtlas::Width + static_cast<size_t>(x)) * 4];
    };
    // The average of the two UV corners is the centre of the icon's region, well inside the red
    // square.
    const std::uint8_t* middle = texel((region->UvMin + region->UvMax) * 0.5f);
    EXPECT_TRUE(middle[0] == 255 && middle[1] == 0 && middle[3] == 255);
    // The region's first corner lies in the outer quarter that the painter skips, so its alpha
    // must still be 0.
    EXPECT_EQ(texel(region->UvMin)[3], 0);
    ImageShape named = ImageShape::Rectangle;
    EXPECT_TRUE(after.ShapeForSprite("atlastestsquare", named));
    EXPECT_EQ(named, shape);
    // Built-in shapes can be found by name as well, though they have no icon region.
    EXPECT_TRUE(after.ShapeForSprite("circle", named));
    EXPECT_EQ(named, ImageShape::Circle);

    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}
