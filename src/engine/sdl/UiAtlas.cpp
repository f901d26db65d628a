/*
 * Packs glyph distance fields, icons and a white block into one RGBA buffer, and turns strings
 * into quads that sample it. Build draws the fixed parts, loads both fonts, then takes the glyphs
 * from a file with a matching header or renders them. Both routes run through BakeGlyphs, which
 * places glyphs with Reserve in a fixed order, regular font before bold. MeasureLine and
 * LayoutText then look glyphs up and scale their baked metrics by the font size over `_bakeSize`,
 * so the bake size must stay as it was when Build ran.
 */
#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <cstring>
#include <iterator>
#include <optional>
#include <thread>
#include <utility>

#include <stb/stb_truetype.h>

#include "engine/AtomicFile.h"
#include "engine/Icons.h"

#include "engine/sdl/UiAtlas_internal.h"

namespace engine::sdl {

namespace {

// The shapes the shader draws, by the names sprites may give them.
constexpr std::pair<ImageShape, std::string_view> DrawnShapes[] = {
    {ImageShape::Rectangle, "Rectangle"},
    {ImageShape::RoundedRectangle, "RoundedRectangle"},
    {ImageShape::Circle, "Circle"},
    {ImageShape::Hexagon, "Hexagon"},
};

// The characters baked: printable ASCII, Latin-1, and the few signs an interface uses.
std::vector<std::uint32_t> BakedCodepoints() {
    // Order matters: a cache file holds its entries in this order, and BakeGlyphs walks both in
    // step. There are 95 + 96 + 17 = 208 code points; the header stores that count, and each entry
    // stores its own code point, so a swapped one is noticed too.
    std::vector<std::uint32_t> cps;
    for (std::uint32_t c = 32; c < 127; ++c) cps.push_back(c);
    for (std::uint32_t c = 160; c < 256; ++c) cps.push_back(c);
    for (std::uint32_t c : {0x2013u, 0x2014u, 0x2018u, 0x2019u, 0x201Cu, 0x201Du, 0x2022u, 0x2026u, 0x20ACu,
                            0x2190u, 0x2191u, 0x2192u, 0x2193u, 0x2605u, 0x2713u, 0x2715u, 0xFFFDu})
        cps.push_back(c);
    return cps;
}

const stbtt_fontinfo* InfoOf(const std::vector<unsigned char>& storage) {
    // The stbtt_fontinfo in here points into the font's Data, so Data must stay alive and unmoved
    // for as long as this is used.
    return reinterpret_cast<const stbtt_fontinfo*>(storage.data());
}

// FNV-1a over bytes, to tell whether a cache was made from the same fonts.
std::uint64_t Fnv(const unsigned char* data, size_t n, std::uint64_t h = 14695981039346656037ull) {
    // The product is meant to wrap at 64 bits. Passing an earlier result as `h` continues that
    // hash over more bytes.
    for (size_t i = 0; i < n; ++i) h = (h ^ data[i]) * 1099511628211ull;
    return h;
}

// Starts each cache file. A change to the layout of GlyphCache::Entry needs a new value here, so
// that files in the old layout fail the header comparison.
constexpr char CacheMagic[8] = {'H', 'X', 'A', 'T', 'L', 'A', 'S', '1'};

}  // namespace

// Needs `i` below text.size(). Each path moves `i` on by at least one byte, which is what ends the
// callers' loops. For the bytes C3 A9 the lead gives cp = 3 and extra = 1, then (3 << 6) | 0x29 =
// 0xE9, and `i` moves by 2.
std::uint32_t NextCodepoint(std::string_view text, size_t& i) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char c = byte(i);
    int extra = 0;
    std::uint32_t cp = 0;
    if (c < 0x80) {
        ++i;
        return c;
    } else if ((c & 0xE0) == 0xC0) {
        extra = 1;
        cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
        extra = 2;
        cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
        extra = 3;
        cp = c & 0x07;
    } else {
        // A stray continuation byte or an impossible lead costs one byte, so decoding picks up
        // again right after it.
        ++i;
        return 0xFFFD;
    }
    // The sequence would run past the end: E2 82 alone has 0 + 2 >= 2, so the rest of the text
    // becomes a single U+FFFD.
    if (i + static_cast<size_t>(extra) >= text.size()) {
        i = text.size();
        return 0xFFFD;
    }
    for (int k = 1; k <= extra; ++k) {
        const unsigned char n = byte(i + static_cast<size_t>(k));
        if ((n & 0xC0) != 0x80) {
            // Stops on the byte that broke the sequence so it is decoded in its own right: C3 41
            // gives U+FFFD and then 'A'.
            i += static_cast<size_t>(k);
            return 0xFFFD;
        }
        cp = (cp << 6) | (n & 0x3F);
    }
    i += static_cast<size_t>(extra) + 1;
    return cp;
}

bool UiAtlas::Reserve(int w, int h, int& x, int& y) {
    // Shelf packing with a one-texel gap, so mip levels and filtering do not bleed much.
    const int gap = 2;
    // Starts a new shelf below the tallest item of the present one. After the 4-pixel white block
    // the cursor is at 6, and 15 icons of 128 + 2 bring it to 1956; a sixteenth would need 2086 of
    // 2048, so it goes to x = 0, y = 130.
    if (_shelfX + w + gap > Width) {
        _shelfX = 0;
        _shelfY += _shelfH + gap;
        _shelfH = 0;
    }
    // On failure `x` and `y` are left unset, so callers must check the result before using them.
    if (_shelfY + h > Height) return false;
    x = _shelfX;
    y = _shelfY;
    _shelfX += w + gap;
    _shelfH = std::max(_shelfH, h);
    return true;
}

bool UiAtlas::LoadFont(Font& font, const std::string& path, std::string* error) {
    const std::optional<std::string> bytes = ReadWholeFile(path, MaxContentBytes);
    if (!bytes) {
        if (error) *error = "cannot read the font " + path;
        return false;
    }
    // Data is filled before stbtt_InitFont because the font info keeps a pointer into it.
    font.Data.assign(bytes->begin(), bytes->end());
    font.Info.assign(sizeof(stbtt_fontinfo), 0);
    auto* info = reinterpret_cast<stbtt_fontinfo*>(font.Info.data());
    // The empty check comes first so that stb_truetype is not handed a buffer without bytes. Index
    // 0 picks the first font where a file holds several.
    if (font.Data.empty() || !stbtt_InitFont(info, font.Data.data(), stbtt_GetFontOffsetForIndex(font.Data.data(), 0))) {
        if (error) *error = "not a font file: " + path;
        return false;
    }
    // Turns font units into atlas pixels: with 2048 units to the em and a bake size of 48 it is 48
    // / 2048, about 0.0234.
    font.Scale = stbtt_ScaleForMappingEmToPixels(info, _bakeSize);
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(info, &ascent, &descent, &gap);
    font.Ascent = static_cast<float>(ascent) * font.Scale;
    // stb_truetype gives the descent as a negative number below the baseline, and it stays so
    // here; LayoutText subtracts it.
    font.Descent = static_cast<float>(descent) * font.Scale;
    font.LineGap = static_cast<float>(gap) * font.Scale;
    return true;
}

// The glyphs of both fonts in bake order, each as its metrics and distance field: read from a
// cache file, or gathered while rendering to be written to one.
struct UiAtlas::GlyphCache {
    // Seven 4-byte fields, so 28 bytes without padding. They are written to the file as they lie
    // in memory.
    struct Entry {
        std::uint32_t Codepoint = 0;
        std::int32_t Index = 0, W = 0, H = 0, XOff = 0, YOff = 0;
        float Advance = 0;
    };
    bool Reading = false;
    std::string Bytes;  // the file: header, then per glyph an Entry and W x H bytes
    size_t At = 0;

    template <class T>
    void Put(const T& v) {
        Bytes.append(reinterpret_cast<const char*>(&v), sizeof v);
    }
    template <class T>
    bool Take(T& v) {
        // When too few bytes are left, neither `v` nor At changes.
        if (At + sizeof v > Bytes.size()) return false;
        std::memcpy(&v, Bytes.data() + At, sizeof v);
        At += sizeof v;
        return true;
    }
};

// The distance fields of all `codepoints`, rendered on a few threads (a third of a second on one);
// entries keep the bake order. A field is null where the font has no such glyph or it is blank.
void UiAtlas::RenderFields(const Font& font, const std::vector<std::uint32_t>& codepoints,
                           std::vector<RenderedGlyph>& out) const {
    const stbtt_fontinfo* info = InfoOf(font.Info);
    // The glyph's edge is stored as 128 and the value falls by 128 / 6, about 21.3, for each pixel
    // outward, so it reaches 0 just at the padding's rim.
    const float distScale = 128.f / static_cast<float>(SdfPadding);
    out.assign(codepoints.size(), RenderedGlyph{});
    std::atomic<size_t> next{0};
    const auto work = [&] {
        // The atomic counter gives each index to one thread, and `out` already has its full size,
        // so threads write to separate elements and need no lock.
        for (size_t i; (i = next.fetch_add(1)) < codepoints.size();) {
            RenderedGlyph& r = out[i];
            const std::uint32_t cp = codepoints[i];
            r.Codepoint = cp;
            r.Index = stbtt_FindGlyphIndex(info, static_cast<int>(cp));
            // Index 0 means the font lacks the character. U+FFFD goes on regardless, so its entry
            // falls back to the font's own missing-glyph shape and Find has something to return.
            if (r.Index == 0 && cp != 0xFFFD) continue;
            int advance = 0, bearing = 0;
            stbtt_GetGlyphHMetrics(info, r.Index, &advance, &bearing);
            r.Advance = static_cast<float>(advance) * font.Scale;
            r.Field =
                stbtt_GetGlyphSDF(info, font.Scale, r.Index, SdfPadding, 128, distScale, &r.W, &r.H, &r.XOff, &r.YOff);
            // A blank glyph such as the space keeps its advance but has no pixels, and zero sizes
            // tell BakeGlyphs that no field bytes follow its entry.
            if (!r.Field) r.W = r.H = 0;
        }
    };
#ifdef __EMSCRIPTEN__
    const unsigned threads = 1;  // a page without shared memory has no threads
#else
    // hardware_concurrency may return 0 when the number is unknown; the clamp makes that 1.
    const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
#endif
    std::vector<std::thread> helpers;
    // Counts from 1 because the calling thread works as well: 8 threads means 7 helpers. They are
    // joined before the locals that `work` refers to go away.
    for (unsigned t = 1; t < threads; ++t) helpers.emplace_back(work);
    work();
    for (std::thread& t : helpers) t.join();
}

// Fills one font's glyphs from the cache or from fresh rendering, and in the second case appends
// them to `cache.Bytes`. Either way the same sizes reach Reserve in the same order. On false, part
// of the glyphs may already be placed, and ReadGlyphs undoes that for a bad file.
bool UiAtlas::BakeGlyphs(Font& font, GlyphCache& cache, std::string* error) {
    const std::vector<std::uint32_t> codepoints = BakedCodepoints();
    std::vector<RenderedGlyph> fields;
    if (!cache.Reading) RenderFields(font, codepoints, fields);
    // Whatever happens below, every rendered field is freed.
    struct FreeFields {
        std::vector<RenderedGlyph>& Fields;
        ~FreeFields() {
            for (RenderedGlyph& r : Fields)
                if (r.Field) stbtt_FreeSDF(r.Field, nullptr);
        }
    } freeFields{fields};
    for (size_t k = 0; k < codepoints.size(); ++k) {
        const std::uint32_t cp = codepoints[k];
        GlyphCache::Entry e;
        const unsigned char* field = nullptr;
        if (cache.Reading) {
            // Negative sizes are refused before the casts, as -1 would turn into a huge size_t.
            // The last test makes sure the whole field lies inside the file before `field` points
            // at it.
            if (!cache.Take(e) || e.Codepoint != cp || e.W < 0 || e.H < 0 ||
                cache.At + static_cast<size_t>(e.W) * static_cast<size_t>(e.H) > cache.Bytes.size()) {
                if (error) *error = "the interface atlas cache is damaged";
                return false;
            }
            if (e.Index == 0 && cp != 0xFFFD) continue;
            field = reinterpret_cast<const unsigned char*>(cache.Bytes.data() + cache.At);
            cache.At += static_cast<size_t>(e.W) * static_cast<size_t>(e.H);
        } else {
            const RenderedGlyph& r = fields[k];
            e.Codepoint = cp;
            e.Index = r.Index;
            e.Advance = r.Advance;
            e.W = r.W;
            e.H = r.H;
            e.XOff = r.XOff;
            e.YOff = r.YOff;
            field = r.Field;
            // Written before the check for a missing glyph, so the file has one entry for each
            // code point and reading stays in step.
            cache.Put(e);
            if (field) cache.Bytes.append(reinterpret_cast<const char*>(field), static_cast<size_t>(e.W) * static_cast<size_t>(e.H));
            if (e.Index == 0 && cp != 0xFFFD) continue;
        }
        Glyph g;
        g.Index = e.Index;
        g.Advance = e.Advance;
        // A blank glyph skips the atlas but is still added below with W = 0, so text moves on by
        // its advance.
        if (field && e.W > 0 && e.H > 0) {
            int x = 0, y = 0;
            if (!Reserve(e.W, e.H, x, y)) {
                if (error) *error = "the interface atlas is full";
                return false;
            }
            for (int row = 0; row < e.H; ++row)
                for (int col = 0; col < e.W; ++col) {
                    std::uint8_t* p = &_pixels[(static_cast<size_t>(y + row) * Width + static_cast<size_t>(x + col)) * 4];
                    // Colour is plain white and the distance goes into alpha alone.
                    p[0] = p[1] = p[2] = 255;
                    p[3] = field[row * e.W + col];
                }
            g.W = e.W;
            g.H = e.H;
            g.XOff = static_cast<float>(e.XOff);
            g.YOff = static_cast<float>(e.YOff);
            g.Region.UvMin = Vector2(static_cast<float>(x) / Width, static_cast<float>(y) / Height);
            g.Region.UvMax = Vector2(static_cast<float>(x + e.W) / Width, static_cast<float>(y + e.H) / Height);
        }
        font.Glyphs.emplace(cp, g);
    }
    // Set only after the whole font is in, since MeasureLine and LayoutText take it as leave to
    // use the glyphs.
    font.Loaded = true;
    return true;
}

void UiAtlas::DrawIcons() {
    for (const Icon& icon : IconRegistry::Get().GetAll()) {
        const ImageShape shape = icon.Shape;
        int x = 0, y = 0;
        // When the atlas is full the remaining icons are left out, and GetIcon returns null for
        // their shapes.
        if (!Reserve(IconSize, IconSize, x, y)) return;
        // The painter gets the cell's top-left pixel and the length of an atlas row, 2048 * 4 =
        // 8192 bytes, so it can step down the rows in place.
        icon.Paint(&_pixels[(static_cast<size_t>(y) * Width + static_cast<size_t>(x)) * 4], Width * 4, IconSize);
        // Half a texel in, so linear filtering stays inside the cell.
        AtlasRegion r;
        r.UvMin = Vector2((static_cast<float>(x) + 0.5f) / Width, (static_cast<float>(y) + 0.5f) / Height);
        r.UvMax = Vector2((static_cast<float>(x + IconSize) - 0.5f) / Width,
                          (static_cast<float>(y + IconSize) - 0.5f) / Height);
        _icons[static_cast<int>(shape)] = r;
    }
}

// The white block and the icons, on an empty atlas.
void UiAtlas::DrawFixed() {
    // Clearing the pixels and the shelf cursor together matters: with a stale cursor the new items
    // would land further down and the space above would be lost.
    _pixels.assign(static_cast<size_t>(Width) * Height * 4, 0);
    _shelfX = _shelfY = _shelfH = 0;
    _icons.clear();
    // A 4x4 white block; its centre is the white texel.
    int wx = 0, wy = 0;
    Reserve(4, 4, wx, wy);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            std::memset(&_pixels[(static_cast<size_t>(wy + r) * Width + static_cast<size_t>(wx + c)) * 4], 255, 4);
    // Both corners are the same point, (2, 2) in the block. Linear filtering there blends the four
    // texels around it, which are all white.
    _white.UvMin = _white.UvMax = Vector2((static_cast<float>(wx) + 2.f) / Width, (static_cast<float>(wy) + 2.f) / Height);
    DrawIcons();
}

// The glyphs of a file whose header is `header`; on any mismatch or damage the atlas is left
// as it was before and false returned.
bool UiAtlas::ReadGlyphs(const std::string& file, const GlyphCache& header) {
    GlyphCache cache;
    cache.Reading = true;
    std::optional<std::string> bytes = ReadWholeFile(file, MaxContentBytes);
    const size_t headerSize = header.Bytes.size();
    // Compared byte for byte before anything is drawn, so a file made from other fonts or settings
    // is turned down without touching the atlas.
    if (!bytes || bytes->size() < headerSize || bytes->compare(0, headerSize, header.Bytes) != 0) return false;
    cache.Bytes = std::move(*bytes);
    cache.At = header.Bytes.size();
    // One cache serves both calls, so bold goes on where regular stopped. Bytes left over at the
    // end count as damage.
    if (BakeGlyphs(_regular, cache, nullptr) && BakeGlyphs(_bold, cache, nullptr) && cache.At == cache.Bytes.size())
        return true;
    // Damaged: rendered afresh on a clean atlas.
    _regular.Glyphs.clear();
    // The glyphs must go along with the pixels: BakeGlyphs adds them with emplace, which would
    // keep the old entries and their outdated regions.
    _bold.Glyphs.clear();
    _regular.Loaded = _bold.Loaded = false;
    DrawFixed();
    return false;
}

bool UiAtlas::Build(const std::string& fontFolder, std::string* error, const std::string& cacheFile,
                    const std::string& prebuiltFile) {
    _regular = Font{};
    _bold = Font{};
    _rendered = _prebuilt = false;
    // Comes before the fonts so that the icons and the white texel are there even when Build
    // returns false.
    DrawFixed();
    std::string first;
    const bool regular = LoadFont(_regular, fontFolder + "/DejaVuSans.ttf", &first);
    std::string second;
    const bool bold = LoadFont(_bold, fontFolder + "/DejaVuSans-Bold.ttf", &second);
    // Both fonts are needed. Loaded is still false on both at this point, so with either one
    // missing no text is laid out at all.
    if (!regular || !bold) {
        if (error) *error = !regular ? first : second;
        return false;
    }

    // The cache's header names what its glyphs were made from.
    GlyphCache header;
    header.Bytes.append(CacheMagic, sizeof CacheMagic);
    header.Put(Fnv(_regular.Data.data(), _regular.Data.size()));
    header.Put(Fnv(_bold.Data.data(), _bold.Data.size()));
    // Bake size, padding and atlas size all shape the stored fields or their placing, so a change
    // to any of them makes old files mismatch.
    header.Put(_bakeSize);
    header.Put(static_cast<std::int32_t>(SdfPadding));
    header.Put(static_cast<std::int32_t>(Width));
    header.Put(static_cast<std::int32_t>(Height));
    header.Put(static_cast<std::uint32_t>(BakedCodepoints().size()));

    // Made at build time, else kept from an earlier start.
    for (const std::string* file : {&prebuiltFile, &cacheFile}) {
        // A file that is refused leaves a fresh atlas behind, so the next candidate, or the
        // rendering below, can start straight away.
        if (file->empty() || !ReadGlyphs(*file, header)) continue;
        _prebuilt = file == &prebuiltFile;
        return true;
    }
    _rendered = true;
    // The header becomes the start of the new file and the glyphs are appended to it. Reading is
    // still false, which makes BakeGlyphs render.
    GlyphCache out = std::move(header);
    if (!BakeGlyphs(_regular, out, error) || !BakeGlyphs(_bold, out, error)) return false;
    // A cache that cannot be written only means the next start renders again.
    if (!cacheFile.empty()) WriteFileAtomic(cacheFile, out.Bytes, nullptr);
    return true;
}

const AtlasRegion* UiAtlas::GetIcon(ImageShape shape) const {
    auto it = _icons.find(static_cast<int>(shape));
    return it == _icons.end() ? nullptr : &it->second;
}

bool UiAtlas::ShapeForSprite(std::string_view sprite, ImageShape& shape) const {
    // The drawn shapes are tried first, so a registered icon with the same name cannot take their
    // place.
    for (const auto& [drawn, name] : DrawnShapes)
        if (SameNameIgnoringCase(name, sprite)) {
            shape = drawn;
            return true;
        }
    return IconRegistry::Get().FindByName(sprite, shape);
}

const UiAtlas::Glyph* UiAtlas::Find(const Font& font, std::uint32_t codepoint) const {
    auto it = font.Glyphs.find(codepoint);
    if (it != font.Glyphs.end()) return &it->second;
    // Characters that were not baked show as the U+FFFD glyph. The result is null only if that one
    // is absent too, as in a font that was not baked.
    it = font.Glyphs.find(0xFFFD);
    return it == font.Glyphs.end() ? nullptr : &it->second;
}

float UiAtlas::Kern(const Font& font, const Glyph* a, const Glyph* b) const {
    // The first glyph of a line has no predecessor, so callers pass null and get no kerning.
    if (!a || !b) return 0.f;
    return static_cast<float>(stbtt_GetGlyphKernAdvance(InfoOf(font.Info), a->Index, b->Index)) * font.Scale;
}

// Adds up advances and kerning just as LayoutText moves its pen, so wrapping and alignment agree
// with what is drawn. At a bake size of 48, a font size of 24 gives k = 0.5. It knows no line
// breaks; LayoutText splits at '\n' before calling it.
float UiAtlas::MeasureLine(std::string_view text, float fontSize, bool bold) const {
    const Font& font = bold ? _bold : _regular;
    if (!font.Loaded) return 0.f;
    const float k = fontSize / _bakeSize;
    float width = 0.f;
    const Glyph* prev = nullptr;
    for (size_t i = 0; i < text.size();) {
        const Glyph* g = Find(font, NextCodepoint(text, i));
        if (!g) continue;
        width += (g->Advance + Kern(font, prev, g)) * k;
        prev = g;
    }
    return width;
}

int UiAtlas::LayoutText(std::string_view text, float fontSize, bool bold, TextAlignment alignment, Vector2 size,
                        std::vector<GlyphQuad>& out) const {
    const Font& font = bold ? _bold : _regular;
    if (!font.Loaded || text.empty() || fontSize <= 0.f) return 0;
    const float k = fontSize / _bakeSize;

    // Break into lines: at '\n', and at the last space before a line gets wider than the box.
    std::vector<std::string_view> lines;
    size_t start = 0;
    // The `<=` keeps an empty last line: for "a\n" the first round sets start to 2, which equals
    // the size, and the second adds an empty line. The lines are views into `text`, so nothing is
    // copied.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view para = text.substr(start, end - start);
        // A box width of zero or less turns wrapping off.
        while (size.x > 0.f && MeasureLine(para, fontSize, bold) > size.x) {
            size_t cut = std::string_view::npos;
            // Finds the last space whose preceding text still fits. With room for five equal
            // letters, "aa bb cc" passes at the spaces 2 and 5, so it becomes "aa bb" and "cc".
            for (size_t s = para.find(' '); s != std::string_view::npos; s = para.find(' ', s + 1)) {
                if (MeasureLine(para.substr(0, s), fontSize, bold) > size.x) break;
                cut = s;
            }
            // Without a usable space, as with a first word wider than the box, the rest stays on
            // one overlong line. Leaving here also prevents an endless loop.
            if (cut == std::string_view::npos || cut == 0) break;
            lines.push_back(para.substr(0, cut));
            // Skips the space itself, so the next line does not begin with it.
            para = para.substr(cut + 1);
        }
        lines.push_back(para);
        start = end + 1;
    }

    // Descent is negative, so subtracting it adds: ascent 44, descent -11 and gap 0 give 55 before
    // scaling.
    const float lineHeight = (font.Ascent - font.Descent + font.LineGap) * k;
    const float ascent = font.Ascent * k, descent = -font.Descent * k;
    // The line gap counts only between lines, not below the last one. `lines` has at least one
    // element because empty text returned earlier.
    const float blockHeight = lineHeight * static_cast<float>(lines.size() - 1) + ascent + descent;
    float top = size.y;  // top of the block, y up from the bottom edge
    switch (alignment) {
        case TextAlignment::Left:
        case TextAlignment::Center:
        // Centres the block: a box 100 high with a block of 40 gives top = 70, leaving 30 above
        // and 30 below.
        case TextAlignment::Right: top = (size.y + blockHeight) * 0.5f; break;
        case TextAlignment::BottomLeft:
        case TextAlignment::Bottom:
        case TextAlignment::BottomRight: top = blockHeight; break;
        default: break;
    }
    float baseline = top - ascent;
    for (std::string_view line : lines) {
        const float width = MeasureLine(line, fontSize, bold);
        float x = 0.f;
        switch (alignment) {
            case TextAlignment::Top:
            case TextAlignment::Center:
            // A line wider than the box gets a negative x and sticks out equally on both sides.
            case TextAlignment::Bottom: x = (size.x - width) * 0.5f; break;
            case TextAlignment::TopRight:
            case TextAlignment::Right:
            case TextAlignment::BottomRight: x = size.x - width; break;
            default: break;
        }
        const Glyph* prev = nullptr;
        for (size_t i = 0; i < line.size();) {
            const Glyph* g = Find(font, NextCodepoint(line, i));
            if (!g) continue;
            x += Kern(font, prev, g) * k;
            if (g->W > 0) {
                GlyphQuad q;
                // The baked offsets count downward from the baseline while the box counts upward,
                // hence the subtraction. With baseline 50, YOff -30, H 36 and k 0.5, Min.y is 50 -
                // 3 = 47 and Max.y is 50 + 15 = 65.
                q.Min = Vector2(x + g->XOff * k, baseline - (g->YOff + static_cast<float>(g->H)) * k);
                q.Max = Vector2(x + (g->XOff + static_cast<float>(g->W)) * k, baseline - g->YOff * k);
                q.UvMin = g->Region.UvMin;
                q.UvMax = g->Region.UvMax;
                out.push_back(q);
            }
            x += g->Advance * k;
            prev = g;
        }
        baseline -= lineHeight;
    }
    return static_cast<int>(lines.size());
}

}  // namespace engine::sdl
