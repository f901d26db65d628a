#pragma once
// The interface's one texture, built on the CPU: the glyphs of DejaVu Sans and DejaVu Sans Bold
// as signed distance fields (sharp at any size), the registered icons painted in code, and a white texel.
// Also lays out text into glyph quads. No GL here, so it can be tested without a window.

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/Math.h"
#include "engine/Ui.h"

namespace engine::sdl {

struct AtlasRegion {
    Vector2 UvMin{0.f};  // texture coordinates; v grows downward, as the rows are stored
    Vector2 UvMax{0.f};
};

// One glyph placed in an element: Min and Max in the element's own units from its rectangle's
// bottom-left corner (y up); UvMin is the glyph's top-left in the atlas.
struct GlyphQuad {
    Vector2 Min{0.f};
    Vector2 Max{0.f};
    Vector2 UvMin{0.f};
    Vector2 UvMax{0.f};
};

class UiAtlas {
public:
    static constexpr int Width = 2048;
    static constexpr int Height = 1024;
    static constexpr int IconSize = 128;
    // Glyphs are baked with this em size, in atlas pixels.
    static constexpr float BakeSize = 48.f;
    static constexpr int SdfPadding = 6;

    // Fonts are read from `fontFolder` (DejaVuSans.ttf, DejaVuSans-Bold.ttf). Without them text is
    // not drawn and `error` says why; icons and shapes still work.
    //
    // Rendering the glyphs' distance fields takes a third of a second, so they are read from a
    // file where one was made from the very same font files and bake settings: first
    // `prebuiltFile` (made at build time, only read), then `cacheFile`. Otherwise they are
    // rendered and `cacheFile` is written anew. A file that cannot be read or written only costs
    // the rendering.
    bool Build(const std::string& fontFolder, std::string* error, const std::string& cacheFile = {},
               const std::string& prebuiltFile = {});
    // Whether the last Build rendered its glyphs (false: they came from a file).
    bool RenderedGlyphs() const { return _rendered; }
    // Whether the last Build took its glyphs from the prebuilt file.
    bool PrebuiltGlyphs() const { return _prebuilt; }
    // The em size glyphs are baked at, in atlas pixels; set before Build.
    void SetBakeSize(float size) { _bakeSize = size; }
    float GetBakeSize() const { return _bakeSize; }

    const std::vector<std::uint8_t>& GetPixels() const { return _pixels; }  // RGBA, row 0 first
    bool HasFont(bool bold) const { return bold ? _bold.Loaded : _regular.Loaded; }
    AtlasRegion GetWhite() const { return _white; }
    // The icon of a registered icon's shape (engine/Icons.h), or none for shapes the shader draws
    // (rectangles, rounded rectangles, circles, hexagons).
    const AtlasRegion* GetIcon(ImageShape shape) const;
    // Sprite names the renderer knows are the shapes' names ("Circle", ...) and the registered
    // icons' names, matched without regard to case.
    bool ShapeForSprite(std::string_view sprite, ImageShape& shape) const;

    // Appends the glyphs of `text` laid out in a box of `size` element units: lines split at
    // '\n' and wrapped at spaces when wider than the box, aligned as asked. Returns the number
    // of lines.
    int LayoutText(std::string_view text, float fontSize, bool bold, TextAlignment alignment, Vector2 size,
                   std::vector<GlyphQuad>& out) const;
    // Width of one line of text in element units (no wrapping).
    float MeasureLine(std::string_view text, float fontSize, bool bold) const;

private:
    struct Glyph {
        int Index = 0;      // the font's glyph index
        float Advance = 0;  // atlas pixels at BakeSize
        float XOff = 0, YOff = 0;
        int W = 0, H = 0;
        AtlasRegion Region;
    };
    struct Font {
        bool Loaded = false;
        std::vector<unsigned char> Data;
        std::vector<unsigned char> Info;  // stbtt_fontinfo, kept opaque here
        float Scale = 0;                  // font units to atlas pixels
        float Ascent = 0, Descent = 0, LineGap = 0;  // atlas pixels
        std::unordered_map<std::uint32_t, Glyph> Glyphs;
    };
    struct GlyphCache;
    struct RenderedGlyph {
        std::uint32_t Codepoint = 0;
        int Index = 0, W = 0, H = 0, XOff = 0, YOff = 0;
        float Advance = 0;
        unsigned char* Field = nullptr;  // stb_truetype's, freed with stbtt_FreeSDF
    };
    void RenderFields(const Font& font, const std::vector<std::uint32_t>& codepoints,
                      std::vector<RenderedGlyph>& out) const;
    bool LoadFont(Font& font, const std::string& path, std::string* error);
    bool BakeGlyphs(Font& font, GlyphCache& cache, std::string* error);
    bool ReadGlyphs(const std::string& file, const GlyphCache& header);
    bool Reserve(int w, int h, int& x, int& y);
    void DrawIcons();
    void DrawFixed();
    const Glyph* Find(const Font& font, std::uint32_t codepoint) const;
    float Kern(const Font& font, const Glyph* a, const Glyph* b) const;

    std::vector<std::uint8_t> _pixels;
    Font _regular, _bold;
    AtlasRegion _white;
    std::unordered_map<int, AtlasRegion> _icons;
    int _shelfX = 0, _shelfY = 0, _shelfH = 0;
    float _bakeSize = BakeSize;
    bool _rendered = false;
    bool _prebuilt = false;
};

// Decodes the next UTF-8 code point at `i`, advancing it; bad bytes read as U+FFFD.
std::uint32_t NextCodepoint(std::string_view text, size_t& i);

}  // namespace engine::sdl
