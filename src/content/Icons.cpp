// The interface icons, drawn in code from distance functions. Icons with a colour of their own
// (the coin, the bee, the hand) carry it; the rest are white so the image colour tints them.

#include "content/Icons.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>

#include "engine/Icons.h"

namespace content {

namespace {

using engine::Color;
using V = engine::Vector2;

// The shape functions share one convention: the result is negative inside, zero on the edge and
// positive outside, in icon units where the picture runs from -1 to 1 with y pointing up.
float Circle(V p, V c, float r) { return glm::length(p - c) - r; }

// Exact on the edge but too small beyond the long end: with radii 0.16 and 0.09, a point 0.32 out
// along x gives 0.09 instead of 0.16. The edge there comes out a little softer. Neither radius may
// be zero.
float Ellipse(V p, V c, V radii) {
    // Scaled circle: exact enough for shading edges a pixel wide.
    const V q = (p - c) / radii;
    return (glm::length(q) - 1.f) * std::min(radii.x, radii.y);
}

// `half` is the half size with the rounding included, so `radius` must not exceed its smaller
// side. A positive angle turns the box anticlockwise, done by turning the point the other way.
float Box(V p, V c, V half, float radius = 0.f, float angle = 0.f) {
    V q = p - c;
    if (angle != 0.f) {
        const float s = std::sin(-angle), co = std::cos(-angle);
        q = V(q.x * co - q.y * s, q.x * s + q.y * co);
    }
    // Measures to a box shrunk by the radius, then grows it back. With half (0.16, 0.22) and
    // radius 0.04, the point (0.16, 0) gives d = (0.04, -0.18) and a result of 0.04 - 0.04 = 0,
    // right on the edge.
    const V d = glm::abs(q) - half + V(radius);
    return glm::length(glm::max(d, V(0.f))) + std::min(std::max(d.x, d.y), 0.f) - radius;
}

float Capsule(V p, V a, V b, float r) {
    const V pa = p - a, ba = b - a;
    // The nearest point on the segment, as a fraction clamped to its ends, which makes the caps
    // round. The two ends must differ, as their squared distance is the divisor.
    const float h = std::clamp(glm::dot(pa, ba) / glm::dot(ba, ba), 0.f, 1.f);
    return glm::length(pa - ba * h) - r;
}

// A convex polygon with its corners in order, either way round.
float Polygon(V p, std::initializer_list<V> corners) {
    const V* c = corners.begin();
    const size_t n = corners.size();
    float area = 0.f;
    for (size_t i = 0; i < n; ++i) {
        const V a = c[i], b = c[(i + 1) % n];
        area += a.x * b.y - b.x * a.y;
    }
    // A positive area means the corners run anticlockwise. The sign flips the edge normals where
    // needed, so they point outward for either order.
    const float sign = area > 0.f ? 1.f : -1.f;
    float d = -1e9f;
    for (size_t i = 0; i < n; ++i) {
        const V a = c[i], b = c[(i + 1) % n];
        const V e = glm::normalize(b - a);
        const V outward = V(e.y, -e.x) * sign;
        // The largest distance past any edge line decides. Beyond a corner this is less than the
        // true distance, so subtracting a margin from the result moves the edges out but keeps the
        // corners pointed.
        d = std::max(d, glm::dot(p - a, outward));
    }
    return d;
}

// `r` is the middle of the band, which runs from r - halfWidth to r + halfWidth.
float Ring(V p, V c, float r, float halfWidth) { return std::abs(glm::length(p - c) - r) - halfWidth; }

float Union(float a, float b) { return std::min(a, b); }
// Keeps what is inside a and outside b, by flipping the sign of b.
float Cut(float a, float b) { return std::max(a, -b); }
float Both(float a, float b) { return std::max(a, b); }

// Draws straight into the caller's buffer, four bytes per pixel with alpha last. The painters
// below never clear it first, so it has to arrive transparent.
struct Canvas {
    std::uint8_t* Pixels;
    // Bytes from one row to the next, not pixels.
    int Stride;
    int Size;

    // Paints a shape over what is there (straight alpha).
    template <class Sdf>
    void Fill(Sdf sdf, const Color& c) {
        const float px = 2.f / static_cast<float>(Size);
        for (int y = 0; y < Size; ++y)
            for (int x = 0; x < Size; ++x) {
                // Samples the pixel's centre and flips y, since row 0 is the top. At size 64 the
                // first pixel is (-0.984, 0.984).
                const V p((static_cast<float>(x) + 0.5f) * px - 1.f, 1.f - (static_cast<float>(y) + 0.5f) * px);
                // Smooths the edge over one pixel: half a pixel inside gives 1, the edge itself
                // 0.5, half a pixel outside 0.
                const float cover = std::clamp(0.5f - sdf(p) / px, 0.f, 1.f) * c.a;
                // Besides saving work, this keeps `oa` above zero for the division below.
                if (cover <= 0.f) continue;
                std::uint8_t* d = Pixels + y * Stride + x * 4;
                const float da = d[3] / 255.f;
                const float oa = cover + da * (1.f - cover);
                auto mix = [&](int i, float src) {
                    const float dst = d[i] / 255.f;
                    // Old colour counts by its alpha, so a half-covered pixel over a transparent
                    // one takes the full new colour at alpha 0.5 and shows no dark fringe.
                    const float v = (src * cover + dst * da * (1.f - cover)) / oa;
                    d[i] = static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.f, 1.f) * 255.f));
                };
                mix(0, c.r);
                mix(1, c.g);
                mix(2, c.b);
                d[3] = static_cast<std::uint8_t>(std::lround(oa * 255.f));
            }
    }
    // Clears a shape back to transparent.
    template <class Sdf>
    void Erase(Sdf sdf) {
        const float px = 2.f / static_cast<float>(Size);
        for (int y = 0; y < Size; ++y)
            for (int x = 0; x < Size; ++x) {
                const V p((static_cast<float>(x) + 0.5f) * px - 1.f, 1.f - (static_cast<float>(y) + 0.5f) * px);
                const float cover = std::clamp(0.5f - sdf(p) / px, 0.f, 1.f);
                std::uint8_t* d = Pixels + y * Stride + x * 4;
                // Only alpha is lowered. The colour left behind does no harm, as Fill weighs it by
                // that alpha.
                d[3] = static_cast<std::uint8_t>(std::lround(d[3] * (1.f - cover)));
            }
    }
};

const Color White{1.f, 1.f, 1.f, 1.f};

void Speaker(Canvas& c) {
    c.Fill(
        [](V p) {
            // The box ends at -0.42 and the cone starts at -0.46; the overlap avoids a seam.
            return Union(Box(p, V(-0.58f, 0.f), V(0.16f, 0.22f), 0.04f),
                         Polygon(p, {V(-0.46f, 0.22f), V(-0.1f, 0.55f), V(-0.1f, -0.55f), V(-0.46f, -0.22f)}));
        },
        White);
}

// A phone's outline.
float Phone(V p) { return std::abs(Box(p, V(0.f), V(0.3f, 0.58f), 0.1f)) - 0.055f; }

void PaintCoin(std::uint8_t* rgba, int stride, int size) {
    Canvas c{rgba, stride, size};
    c.Fill([](V p) { return Circle(p, V(0.f), 0.94f); }, Color{0.78f, 0.5f, 0.04f, 1.f});
    // The face sits 0.04 higher than the rim, which leaves 0.10 of rim above it and 0.18 below, as
    // if the coin had thickness.
    c.Fill([](V p) { return Circle(p, V(0.f, 0.04f), 0.8f); }, Color{1.f, 0.8f, 0.16f, 1.f});
    c.Fill([](V p) { return Ring(p, V(0.f, 0.04f), 0.64f, 0.035f); }, Color{0.86f, 0.58f, 0.06f, 1.f});
    c.Fill(
        [](V p) {
            return Polygon(
                p, {V(0.f, 0.46f), V(0.4f, 0.25f), V(0.4f, -0.17f), V(0.f, -0.38f), V(-0.4f, -0.17f), V(-0.4f, 0.25f)});
        },
        Color{0.93f, 0.64f, 0.08f, 1.f});
    c.Fill([](V p) { return Ellipse(p, V(-0.36f, 0.42f), V(0.16f, 0.09f)); }, Color{1.f, 1.f, 0.9f, 0.6f});
}

void Lock(Canvas& c, bool open) {
    const float lift = open ? 0.26f : 0.f;
    c.Fill(
        [lift, open](V p) {
            const V centre(0.f, 0.18f + lift);
            // The second term is negative above the centre, so only the upper half of the ring
            // stays. The legs have the same half width of 0.1 and continue it without a step.
            const float arc = Both(Ring(p, centre, 0.36f, 0.1f), -(p.y - centre.y));
            const float left = Capsule(p, V(-0.36f, centre.y), V(-0.36f, -0.05f), 0.1f);
            // An open lock's right leg stops short: its lowest point is 0.34 - 0.1 = 0.24, clear
            // of the body's top at 0.06. The left leg reaches into the body in both states.
            const float right = Capsule(p, V(0.36f, centre.y), V(0.36f, open ? centre.y - 0.1f : -0.05f), 0.1f);
            return Union(arc, Union(left, right));
        },
        White);
    c.Fill([](V p) { return Box(p, V(0.f, -0.4f), V(0.6f, 0.46f), 0.12f); }, White);
    // The keyhole has to come after the body, which would otherwise paint over it. It is a real
    // hole, so the background shows through.
    c.Erase([](V p) { return Union(Circle(p, V(0.f, -0.3f), 0.12f), Box(p, V(0.f, -0.5f), V(0.05f, 0.16f), 0.03f)); });
}

void PaintLockClosed(std::uint8_t* rgba, int stride, int size) {
    Canvas c{rgba, stride, size};
    Lock(c, false);
}

void PaintLockOpen(std::uint8_t* rgba, int stride, int size) {
    Canvas c{rgba, stride, size};
    Lock(c, true);
}

void PaintHand(std::uint8_t* rgba, int stride, int size) {
    Canvas c{rgba, stride, size};
    auto hand = [](V p) {
        const float finger = Capsule(p, V(-0.12f, -0.05f), V(-0.12f, 0.72f), 0.15f);
        const float palm = Box(p, V(0.06f, -0.4f), V(0.36f, 0.36f), 0.2f);
        const float knuckles = Union(Capsule(p, V(0.1f, -0.05f), V(0.1f, 0.02f), 0.13f),
                                     Capsule(p, V(0.3f, -0.1f), V(0.3f, -0.04f), 0.12f));
        const float thumb = Capsule(p, V(-0.28f, -0.3f), V(-0.56f, -0.05f), 0.12f);
        return Union(Union(finger, palm), Union(knuckles, thumb));
    };
    // The same outline grown by 0.07 goes down first in a dark colour; the white hand on top
    // leaves it as a border.
    c.Fill([&hand](V p) { return hand(p) - 0.07f; }, Color{0.22f, 0.2f, 0.25f, 1.f});
    c.Fill(hand, White);
}

void PaintBee(std::uint8_t* rgba, int stride, int size) {
    Canvas c{rgba, stride, size};
    // Wings come first so that the body covers their lower parts.
    c.Fill([](V p) { return Circle(p, V(-0.12f, 0.42f), 0.3f); }, Color{0.85f, 0.95f, 1.f, 0.9f});
    c.Fill([](V p) { return Circle(p, V(0.28f, 0.38f), 0.26f); }, Color{0.85f, 0.95f, 1.f, 0.9f});
    auto body = [](V p) { return Ellipse(p, V(0.08f, -0.12f), V(0.66f, 0.44f)); };
    c.Fill(body, Color{1.f, 0.8f, 0.1f, 1.f});
    c.Fill(
        [&body](V p) {
            // The stripes are taller than the body and are trimmed to its outline.
            return Both(body(p),
                        Union(Box(p, V(0.0f, -0.12f), V(0.07f, 1.f)), Box(p, V(0.32f, -0.12f), V(0.07f, 1.f))));
        },
        Color{0.12f, 0.1f, 0.06f, 1.f});
    c.Fill(
        [](V p) {
            return Polygon(p, {V(0.66f, -0.02f), V(0.95f, -0.12f), V(0.66f, -0.22f)});
        },
        Color{0.12f, 0.1f, 0.06f, 1.f});
    c.Fill([](V p) { return Circle(p, V(-0.62f, -0.06f), 0.27f); }, Color{0.12f, 0.1f, 0.06f, 1.f});
    c.Fill([](V p) { return Circle(p, V(-0.7f, 0.02f), 0.07f); }, White);
}

void PaintGear(std::uint8_t* rgba, int stride, int size) {
    Canvas c{rgba, stride, size};
    c.Fill(
        [](V p) {
            float d = Circle(p, V(0.f), 0.6f);
            for (int i = 0; i < 8; ++i) {
                // Eight teeth, 45 degrees apart, clockwise from the top: tooth 1 sits at (0.495,
                // 0.495). Turning each box by -a points it outward, and its inner end lies within
                // the disc of radius 0.6.
                const float a = static_cast<float>(i) * 3.14159265f / 4.f;
                const V at(std::sin(a) * 0.7f, std::cos(a) * 0.7f);
                d = Union(d, Box(p, at, V(0.13f, 0.17f), 0.04f, -a));
            }
            return Cut(d, Circle(p, V(0.f), 0.25f));
        },
        White);
}

void PaintSoundOn(std::uint8_t* rgba, int stride, int size) {
    Canvas c{rgba, stride, size};
    Speaker(c);
    c.Fill(
        [](V p) {
            // A wedge opening to the right from x = 0.02, where |y| stays below 1.3 times the
            // distance past that point. It cuts both rings down to arcs in front of the speaker.
            const float wedge = Both(-(p.x - 0.02f), std::abs(p.y) - (p.x - 0.02f) * 1.3f);
            return Both(Union(Ring(p, V(-0.1f, 0.f), 0.38f, 0.065f), Ring(p, V(-0.1f, 0.f), 0.66f, 0.065f)), wedge);
        },
        White);
}

void PaintSoundOff(std::uint8_t* rgba, int stride, int size) {
    Canvas c{rgba, stride, size};
    Speaker(c);
    c.Fill(
        [](V p) {
            return Union(Capsule(p, V(0.2f, -0.28f), V(0.74f, 0.28f), 0.07f),
                         Capsule(p, V(0.2f, 0.28f), V(0.74f, -0.28f), 0.07f));
        },
        White);
}

void PaintVibrationOn(std::uint8_t* rgba, int stride, int size) {
    Canvas c{rgba, stride, size};
    // Phone measures to the outline alone, so the screen stays transparent.
    c.Fill(Phone, White);
    c.Fill([](V p) { return Capsule(p, V(-0.08f, -0.42f), V(0.08f, -0.42f), 0.04f); }, White);
    c.Fill(
        [](V p) {
            // Starts far outside any shape, so the first union replaces it; `s` mirrors the bars
            // to both sides.
            float d = 1e9f;
            for (float s : {-1.f, 1.f}) {
                d = Union(d, Capsule(p, V(0.5f * s, 0.28f), V(0.5f * s, -0.28f), 0.06f));
                d = Union(d, Capsule(p, V(0.72f * s, 0.16f), V(0.72f * s, -0.16f), 0.06f));
            }
            return d;
        },
        White);
}

void PaintVibrationOff(std::uint8_t* rgba, int stride, int size) {
    Canvas c{rgba, stride, size};
    c.Fill(Phone, White);
    // Clears a band of half width 0.15 before drawing a bar of 0.07, which leaves a gap of 0.08 on
    // each side where the slash crosses the phone.
    c.Erase([](V p) { return Capsule(p, V(-0.75f, -0.75f), V(0.75f, 0.75f), 0.15f); });
    c.Fill([](V p) { return Capsule(p, V(-0.72f, -0.72f), V(0.72f, 0.72f), 0.07f); }, White);
}

void PaintCross(std::uint8_t* rgba, int stride, int size) {
    Canvas c{rgba, stride, size};
    c.Fill(
        [](V p) {
            return Union(Capsule(p, V(-0.58f, -0.58f), V(0.58f, 0.58f), 0.14f),
                         Capsule(p, V(-0.58f, 0.58f), V(0.58f, -0.58f), 0.14f));
        },
        White);
}

void PaintPlay(std::uint8_t* rgba, int stride, int size) {
    Canvas c{rgba, stride, size};
    // The margin moves each edge out by 0.06, so the sharp tip ends near x = 0.74 and not at 0.62.
    c.Fill([](V p) { return Polygon(p, {V(-0.4f, 0.58f), V(0.62f, 0.f), V(-0.4f, -0.58f)}) - 0.06f; }, White);
}

void PaintArrow(std::uint8_t* rgba, int stride, int size) {
    Canvas c{rgba, stride, size};
    c.Fill(
        [](V p) {
            return Union(Capsule(p, V(-0.66f, 0.f), V(0.2f, 0.f), 0.12f),
                         Polygon(p, {V(0.04f, 0.52f), V(0.76f, 0.f), V(0.04f, -0.52f)}) - 0.03f);
        },
        White);
}

void PaintRing(std::uint8_t* rgba, int stride, int size) {
    Canvas c{rgba, stride, size};
    // The wider dark ring leaves a translucent border of 0.06 on both sides of the white one.
    c.Fill([](V p) { return Ring(p, V(0.f), 0.78f, 0.16f); }, Color{0.12f, 0.1f, 0.06f, 0.55f});
    c.Fill([](V p) { return Ring(p, V(0.f), 0.78f, 0.1f); }, White);
}

}  // namespace

// Registers the painters on the first call only; later calls return the same handles. Painters get
// the size as an argument and draw in relative units, so they are not tied to one resolution.
const GameIcons& Icons() {
    static const GameIcons icons = [] {
        engine::IconRegistry& r = engine::IconRegistry::Get();
        GameIcons i;
        i.Coin = r.Register("Coin", &PaintCoin);
        i.LockClosed = r.Register("LockClosed", &PaintLockClosed);
        i.LockOpen = r.Register("LockOpen", &PaintLockOpen);
        i.Hand = r.Register("Hand", &PaintHand);
        i.Bee = r.Register("Bee", &PaintBee);
        i.Gear = r.Register("Gear", &PaintGear);
        i.SoundOn = r.Register("SoundOn", &PaintSoundOn);
        i.SoundOff = r.Register("SoundOff", &PaintSoundOff);
        i.VibrationOn = r.Register("VibrationOn", &PaintVibrationOn);
        i.VibrationOff = r.Register("VibrationOff", &PaintVibrationOff);
        i.Cross = r.Register("Cross", &PaintCross);
        i.Play = r.Register("Play", &PaintPlay);
        i.Arrow = r.Register("Arrow", &PaintArrow);
        i.Ring = r.Register("Ring", &PaintRing);
        return i;
    }();
    return icons;
}

}  // namespace content
