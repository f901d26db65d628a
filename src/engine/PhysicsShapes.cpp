// The collision shapes' geometry. In this file, in order:
// - line helpers: where a line enters a ball, a capsule, a set of slabs
// - `Core`: a slab polytope with its edges, the exact distance to it, a line against it rounded
// - sweeps: a rounded core, segment against polytope, capsule against capsule, polytope against polytope
// - `Polytope`: support, edge directions, corners and edges
// - shapes: a collider's shape in world space, oriented boxes, bounds, moves
// - queries: `RayHit`, `Sweep` of one shape against another, `Distance` from a point

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/PhysicsShapes_internal.h"

namespace engine::collision {

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
// Below this a direction counts as parallel to a plane.
constexpr float kParallel = 1e-12f;
// A cross product shorter than this fraction of its factors' lengths has no direction.
constexpr float kDegenerate = 1e-12f;

using glm::cross;
using glm::dot;

// ---- line helpers ----

// The unit vector along a x b, or false when the two are (nearly) parallel or zero.
bool UnitCross(const Vector3& a, const Vector3& b, Vector3& out) {
    const Vector3 c = cross(a, b);
    const float c2 = dot(c, c);
    if (!(c2 > kDegenerate * dot(a, a) * dot(b, b)) || c2 == 0.f) return false;
    out = c / std::sqrt(c2);
    return true;
}

Vector3 ClosestOnSegment(const Vector3& p, const Vector3& a, const Vector3& b) {
    const Vector3 ab = b - a;
    const float l2 = dot(ab, ab);
    if (l2 <= 0.f) return a;
    return a + ab * std::clamp(dot(p - a, ab) / l2, 0.f, 1.f);
}

// Where the line o + t d (d unit) enters the ball, for an origin outside it; false if it never
// does. The discriminant is taken as r^2 less the squared distance from the centre to the line,
// which keeps its precision for far origins and glancing lines, where b^2 - c cancels.
bool EntryIntoBall(const Vector3& o, const Vector3& d, const Vector3& c, float r, float& t) {
    const Vector3 m = o - c;
    const float b = dot(m, d);
    if (b >= 0.f) return false;
    const Vector3 off = m - d * b;
    const float disc = r * r - dot(off, off);
    if (disc < 0.f) return false;
    // The nearer root -b - s, written as c / (-b + s) so it stays exact near the surface.
    const float cc = dot(m, m) - r * r;
    t = std::max(0.f, cc / (-b + std::sqrt(disc)));
    return true;
}

// Where the line o + t d (d unit) enters the capsule around segment a-b, for an origin
// outside it. The capsule is the finite cylinder plus the two end balls; the cylinder's flat
// ends lie inside the balls, so the first entry is the side's or a ball's.
bool EntryIntoCapsule(const Vector3& o, const Vector3& d, const Vector3& a, const Vector3& b, float r, float& t) {
    float best = kInf;
    const Vector3 ab = b - a;
    const float len2 = dot(ab, ab);
    if (len2 > 0.f) {
        const float len = std::sqrt(len2);
        const Vector3 u = ab / len;
        const Vector3 m = o - a;
        const float md = dot(m, u), dd = dot(d, u);
        const Vector3 mp = m - u * md, dp = d - u * dd;
        const float qa = dot(dp, dp), qb = dot(mp, dp), qc = dot(mp, mp) - r * r;
        if (qa > kParallel && qc > 0.f && qb < 0.f) {
            // As for the ball, in the plane across the axis: r^2 less the squared distance of
            // the projected line from the axis (times qa, the projected direction's length^2).
            const Vector3 off = mp - dp * (qb / qa);
            const float disc = (r * r - dot(off, off)) * qa;
            if (disc >= 0.f) {
                const float ts = qc / (-qb + std::sqrt(disc));
                const float y = md + ts * dd;
                if (y >= 0.f && y <= len) best = ts;
            }
        }
    }
    float ts;
    if (EntryIntoBall(o, d, a, r, ts)) best = std::min(best, ts);
    if (len2 > 0.f && EntryIntoBall(o, d, b, r, ts)) best = std::min(best, ts);
    if (best == kInf) return false;
    t = best;
    return true;
}

// Clips the line o + t d against slabs widened by `grow`. On success [tEnter, tExit] is the
// part inside; `enter` is the slab whose plane it enters by (-1 if inside from -infinity) and
// `enterNormal` that plane's outward normal.
bool ClipSlabs(const Slab* slabs, int count, const Vector3& o, const Vector3& d, float grow, float& tEnter,
               float& tExit, int& enter, Vector3& enterNormal) {
    tEnter = -kInf;
    tExit = kInf;
    enter = -1;
    for (int i = 0; i < count; ++i) {
        const Slab& s = slabs[i];
        const float w = s.W + grow;
        const float on = dot(s.N, o) - s.C;
        const float dn = dot(s.N, d);
        if (std::abs(dn) < kParallel) {
            if (std::abs(on) > w) return false;
            continue;
        }
        const float inv = 1.f / dn;
        float t0 = (-w - on) * inv, t1 = (w - on) * inv;
        float side = -1.f;
        if (dn < 0.f) {
            std::swap(t0, t1);
            side = 1.f;
        }
        if (t0 > tEnter) {
            tEnter = t0;
            enter = i;
            enterNormal = s.N * side;
        }
        if (t1 < tExit) tExit = t1;
        if (tEnter > tExit) return false;
    }
    return true;
}

// ---- Core ----

// A slab polytope (maybe flat) with the edges that bound it, for rounded sweeps and distances.
// The edges are made only when a question needs them.
struct Core {
    const Slab* Slabs = nullptr;
    int Count = 0;
    Slab Own[24];
    const Polytope* Poly = nullptr;  // edges of this polytope...
    Vector3 Offset{0, 0, 0};         // ...around this point...
    Vector3 Seg{0, 0, 0};            // ...at both ends of +-Seg, with its corners swept along it
    bool Quad = false;               // or the parallelogram Offset +- Q1 +- Q2
    Vector3 Q1{0, 0, 0}, Q2{0, 0, 0};

    void Add(const Vector3& n, float c, float w) { Own[Count++] = Slab{n, c, w}; }
    void UseOwn() { Slabs = Own; }
};

constexpr int kMaxCoreEdges = 48;

int CoreEdges(const Core& core, Vector3* from, Vector3* to) {
    if (core.Quad) {
        const Vector3 c[4] = {core.Offset + core.Q1 + core.Q2, core.Offset + core.Q1 - core.Q2,
                              core.Offset - core.Q1 - core.Q2, core.Offset - core.Q1 + core.Q2};
        for (int i = 0; i < 4; ++i) {
            from[i] = c[i];
            to[i] = c[(i + 1) % 4];
        }
        return 4;
    }
    Vector3 a[18], b[18];
    const int n = core.Poly->Edges(a, b);
    const bool swept = core.Seg != Vector3(0, 0, 0);
    int k = 0;
    for (int i = 0; i < n; ++i) {
        if (!swept) {
            from[k] = a[i] + core.Offset;
            to[k++] = b[i] + core.Offset;
            continue;
        }
        from[k] = a[i] + core.Offset - core.Seg;
        to[k++] = b[i] + core.Offset - core.Seg;
        from[k] = a[i] + core.Offset + core.Seg;
        to[k++] = b[i] + core.Offset + core.Seg;
    }
    if (swept) {
        Vector3 corners[12];
        const int m = core.Poly->Corners(corners);
        for (int i = 0; i < m; ++i) {
            from[k] = corners[i] + core.Offset - core.Seg;
            to[k++] = corners[i] + core.Offset + core.Seg;
        }
    }
    return k;
}

bool InsideSlabs(const Core& core, const Vector3& p, int skip, float tolerance) {
    for (int j = 0; j < core.Count; ++j) {
        if (j == skip) continue;
        const Slab& s = core.Slabs[j];
        if (std::abs(dot(s.N, p) - s.C) > s.W + tolerance) return false;
    }
    return true;
}

// Exact distance from p to the core: the nearest point lies inside, in a face (found by
// projecting onto each plane p lies beyond) or on an edge.
float CoreDistance(const Core& core, const Vector3& p) {
    if (InsideSlabs(core, p, -1, 0.f)) return 0.f;
    float best = kInf;
    for (int i = 0; i < core.Count; ++i) {
        const Slab& s = core.Slabs[i];
        const float on = dot(s.N, p) - s.C;
        const float beyond = std::abs(on) - s.W;
        if (beyond <= 0.f || beyond >= best) continue;
        const Vector3 onFace = p - s.N * (on > 0.f ? beyond : -beyond);
        if (InsideSlabs(core, onFace, i, kSlop)) best = beyond;
    }
    Vector3 from[kMaxCoreEdges], to[kMaxCoreEdges];
    const int n = CoreEdges(core, from, to);
    for (int i = 0; i < n; ++i) best = std::min(best, glm::length(p - ClosestOnSegment(p, from[i], to[i])));
    return best;
}

bool EntryThroughEdges(const Core& core, const Vector3& o, const Vector3& d, float maxT, float r, float& t,
                       Vector3& normal) {
    if (d == Vector3(0, 0, 0)) return false;
    Vector3 from[kMaxCoreEdges], to[kMaxCoreEdges];
    const int n = CoreEdges(core, from, to);
    float best = kInf;
    int bestEdge = -1;
    for (int i = 0; i < n; ++i) {
        float te;
        if (EntryIntoCapsule(o, d, from[i], to[i], r, te) && te < best) {
            best = te;
            bestEdge = i;
        }
    }
    if (bestEdge < 0 || best > maxT) return false;
    t = best;
    const Vector3 p = o + d * t;
    const Vector3 away = p - ClosestOnSegment(p, from[bestEdge], to[bestEdge]);
    const float len = glm::length(away);
    normal = len > 0.f ? away / len : -d;
    return true;
}

// The line o + t d, t in [0, maxT], against the core rounded by r (r = 0: the core itself).
// The rounded core is the core, one prism over each face, and a capsule round each edge; it
// lies inside the core's slabs widened by r, so the line's entry into those either lands over
// the face it crossed (the true first contact) or the first contact is on an edge capsule.
bool SweepCore(const Core& core, const Vector3& o, const Vector3& d, float maxT, float r, float& t,
               Vector3& normal) {
    float tEnter, tExit;
    int enter;
    Vector3 enterNormal;
    const float grow = r + kSlop;
    if (!ClipSlabs(core.Slabs, core.Count, o, d, grow, tEnter, tExit, enter, enterNormal)) return false;
    if (tExit < 0.f || tEnter > maxT) return false;
    if (r == 0.f || tEnter < 0.f) {
        if (tEnter > 0.f) {
            t = tEnter;
            normal = enterNormal;
            return true;
        }
        if (r == 0.f || CoreDistance(core, o) <= grow) {
            t = 0.f;
            normal = -d;
            return true;
        }
        return EntryThroughEdges(core, o, d, maxT, grow, t, normal);
    }
    const Vector3 onFace = o + d * tEnter - enterNormal * grow;
    if (InsideSlabs(core, onFace, enter, 2.f * kSlop)) {
        t = tEnter;
        normal = tEnter > 0.f ? enterNormal : -d;
        return true;
    }
    return EntryThroughEdges(core, o, d, maxT, grow, t, normal);
}

// ---- sweeps ----

// The ball or capsule core (a point or a segment, rounded by r) against the line from o.
bool SweepRounded(const Vector3& a, const Vector3& b, float r, const Vector3& o, const Vector3& d, float maxT,
                  float& t, Vector3& normal) {
    const float grow = r + kSlop;
    const Vector3 near = ClosestOnSegment(o, a, b);
    if (glm::length(o - near) <= grow) {
        t = 0.f;
        normal = -d;
        return true;
    }
    if (d == Vector3(0, 0, 0)) return false;
    float te;
    if (!EntryIntoCapsule(o, d, a, b, grow, te) || te > maxT) return false;
    t = te;
    const Vector3 p = o + d * t;
    normal = glm::normalize(p - ClosestOnSegment(p, a, b));
    return true;
}

// A segment (centre c, half vector h, radius r) moving along d against polytope p: the line
// from c against p + segment, rounded by r.
bool SegmentVsPolytope(const Vector3& c, const Vector3& h, float r, const Vector3& d, float maxT,
                       const Polytope& p, float& t, Vector3& normal) {
    Core core;
    core.Poly = &p;
    core.Offset = p.Center;
    if (h == Vector3(0, 0, 0)) {
        core.Slabs = p.Slabs;
        core.Count = p.SlabCount;
        return SweepCore(core, c, d, maxT, r, t, normal);
    }
    core.Seg = h;
    for (int i = 0; i < p.SlabCount; ++i) {
        const Slab& s = p.Slabs[i];
        core.Add(s.N, s.C, s.W + std::abs(dot(s.N, h)));
    }
    Vector3 dirs[4];
    const int n = p.EdgeDirections(dirs);
    for (int i = 0; i < n; ++i) {
        Vector3 m;
        if (UnitCross(dirs[i], h, m)) core.Add(m, dot(m, p.Center), p.Support(m));
    }
    core.UseOwn();
    return SweepCore(core, c, d, maxT, r, t, normal);
}

bool CapsuleVsCapsule(const WorldShape& cast, const Vector3& d, float maxT, const WorldShape& target, float& t,
                      Vector3& normal) {
    const float r = cast.Radius + target.Radius;
    const Vector3 h1 = target.Half, h2 = cast.Half;
    Vector3 n;
    if (!UnitCross(h1, h2, n)) {
        // Parallel (or a zero segment): the sum is one longer segment.
        const Vector3 along = dot(h1, h1) >= dot(h2, h2) ? h1 : h2;
        const float len = glm::length(h1) + glm::length(h2);
        const Vector3 half = along == Vector3(0, 0, 0) ? along : glm::normalize(along) * len;
        return SweepRounded(target.Center - half, target.Center + half, r, cast.Center, d, maxT, t, normal);
    }
    Core core;
    core.Quad = true;
    core.Offset = target.Center;
    core.Q1 = h1;
    core.Q2 = h2;
    core.Add(n, dot(n, target.Center), 0.f);
    const Vector3 m1 = glm::normalize(cross(n, h1)), m2 = glm::normalize(cross(n, h2));
    core.Add(m1, dot(m1, target.Center), std::abs(dot(m1, h2)));
    core.Add(m2, dot(m2, target.Center), std::abs(dot(m2, h1)));
    core.UseOwn();
    return SweepCore(core, cast.Center, d, maxT, r, t, normal);
}

// Polytope a moving along d against polytope b: the line from a's centre against b + (-a),
// whose faces lie on the faces of each and on the crossings of their edges.
bool PolytopeVsPolytope(const Polytope& a, const Vector3& d, float maxT, const Polytope& b, float& t,
                        Vector3& normal) {
    Core core;
    for (int i = 0; i < b.SlabCount; ++i) {
        const Slab& s = b.Slabs[i];
        core.Add(s.N, s.C, s.W + a.Support(s.N));
    }
    for (int i = 0; i < a.SlabCount; ++i) {
        const Vector3& n = a.Slabs[i].N;
        core.Add(n, dot(n, b.Center), b.Support(n) + a.Slabs[i].W);
    }
    Vector3 da[4], db[4];
    const int na = a.EdgeDirections(da), nb = b.EdgeDirections(db);
    for (int i = 0; i < nb; ++i) {
        for (int j = 0; j < na; ++j) {
            Vector3 m;
            if (UnitCross(db[i], da[j], m)) core.Add(m, dot(m, b.Center), b.Support(m) + a.Support(m));
        }
    }
    core.UseOwn();
    return SweepCore(core, a.Center, d, maxT, 0.f, t, normal);
}

bool IsRound(ShapeKind k) { return k == ShapeKind::Sphere || k == ShapeKind::Capsule; }

}  // namespace

// ---- Polytope ----

float Polytope::Support(const Vector3& m) const {
    if (!Prism) return std::abs(dot(m, G[0])) + std::abs(dot(m, G[1])) + std::abs(dot(m, G[2]));
    return std::max({std::abs(dot(m, G[0])), std::abs(dot(m, G[1])), std::abs(dot(m, G[2]))}) +
           std::abs(dot(m, G[3]));
}

int Polytope::EdgeDirections(Vector3* out) const {
    if (!Prism) {
        out[0] = G[0];
        out[1] = G[1];
        out[2] = G[2];
        return 3;
    }
    out[0] = G[1] - G[0];
    out[1] = G[2] - G[1];
    out[2] = G[0] + G[2];
    out[3] = G[3];
    return 4;
}

int Polytope::Corners(Vector3* out) const {
    if (!Prism) {
        for (int i = 0; i < 8; ++i)
            out[i] = ((i & 1) ? G[0] : -G[0]) + ((i & 2) ? G[1] : -G[1]) + ((i & 4) ? G[2] : -G[2]);
        return 8;
    }
    const Vector3 ring[6] = {G[0], G[1], G[2], -G[0], -G[1], -G[2]};
    for (int k = 0; k < 6; ++k) {
        out[k] = ring[k] + G[3];
        out[k + 6] = ring[k] - G[3];
    }
    return 12;
}

int Polytope::Edges(Vector3* from, Vector3* to) const {
    Vector3 c[12];
    Corners(c);
    int n = 0;
    if (!Prism) {
        for (int bit = 1; bit <= 4; bit <<= 1) {
            for (int i = 0; i < 8; ++i) {
                if (i & bit) continue;
                from[n] = c[i];
                to[n++] = c[i | bit];
            }
        }
        return n;
    }
    for (int k = 0; k < 6; ++k) {
        const int next = (k + 1) % 6;
        from[n] = c[k];
        to[n++] = c[next];
        from[n] = c[k + 6];
        to[n++] = c[next + 6];
        from[n] = c[k + 6];
        to[n++] = c[k];
    }
    return n;
}

// ---- shapes ----

WorldShape MakeWorldShape(const ShapeParams& params, const Matrix4& localToWorld) {
    WorldShape s;
    MakeWorldShape(params, localToWorld, s);
    return s;
}

void MakeNonSphereShape(const ShapeParams& params, const Matrix4& localToWorld, WorldShape& s) {
    const glm::mat3 a(localToWorld);
    s.Kind = params.Kind;
    s.Empty = false;
    s.Half = Vector3(0, 0, 0);
    s.Center = a * params.Center + Vector3(localToWorld[3]);
    const float len[3] = {glm::length(a[0]), glm::length(a[1]), glm::length(a[2])};
    if (!Finite(s.Center) || !std::isfinite(len[0] + len[1] + len[2])) {
        s.Empty = true;
        return;
    }
    s.Poly = Polytope{};
    switch (params.Kind) {
        case ShapeKind::Sphere:
            break;
        case ShapeKind::Capsule: {
            const int ax = params.Axis, o1 = (ax + 1) % 3, o2 = (ax + 2) % 3;
            s.Radius = params.Radius * std::max(len[o1], len[o2]);
            const float half = std::max(0.f, params.Height * len[ax] * 0.5f - s.Radius);
            s.Half = len[ax] > 0.f ? a[ax] * (half / len[ax]) : Vector3(0, 0, 0);
            break;
        }
        case ShapeKind::Box: {
            Polytope& p = s.Poly;
            p.Center = s.Center;
            for (int i = 0; i < 3; ++i) p.G[i] = a[i] * (params.Size[i] * 0.5f);
            p.SlabCount = 3;
            for (int i = 0; i < 3; ++i) {
                Vector3 n;
                if (!UnitCross(p.G[(i + 1) % 3], p.G[(i + 2) % 3], n)) {
                    s.Empty = true;
                    return;
                }
                p.Slabs[i] = Slab{n, dot(n, s.Center), std::abs(dot(n, p.G[i]))};
            }
            if (!(p.Slabs[0].W > 0.f && p.Slabs[1].W > 0.f && p.Slabs[2].W > 0.f)) s.Empty = true;
            break;
        }
        case ShapeKind::HexPrism: {
            Polytope& p = s.Poly;
            p.Prism = true;
            p.Center = s.Center;
            const float r = params.Radius, across = r * 0.8660254037844386f;
            // Pointy-top: corners at 30, 90, 150 degrees (and opposite), measured from +x toward +z.
            p.G[0] = a * Vector3(across, 0, r * 0.5f);
            p.G[1] = a * Vector3(0, 0, r);
            p.G[2] = a * Vector3(-across, 0, r * 0.5f);
            p.G[3] = a * Vector3(0, params.Height * 0.5f, 0);
            // Sides through corners 0-1, 1-2 and 5-0 (corner 5 is -G[2]), then the top.
            const Vector3 spans[4][2] = {{p.G[1] - p.G[0], p.G[3]},
                                         {p.G[2] - p.G[1], p.G[3]},
                                         {p.G[0] + p.G[2], p.G[3]},
                                         {p.G[1] - p.G[0], p.G[2] - p.G[1]}};
            const Vector3 onFace[4] = {p.G[0], p.G[1], p.G[0], p.G[3]};
            p.SlabCount = 4;
            for (int i = 0; i < 4; ++i) {
                Vector3 n;
                if (!UnitCross(spans[i][0], spans[i][1], n)) {
                    s.Empty = true;
                    return;
                }
                p.Slabs[i] = Slab{n, dot(n, s.Center), std::abs(dot(n, onFace[i]))};
                if (!(p.Slabs[i].W > 0.f)) s.Empty = true;
            }
            break;
        }
    }
}

WorldShape MakeOrientedBox(const Vector3& center, const Quaternion& rotation, const Vector3& halfExtents) {
    const glm::mat3 r = glm::mat3_cast(glm::normalize(rotation));
    WorldShape s;
    s.Kind = ShapeKind::Box;
    s.Center = center;
    Polytope& p = s.Poly;
    p.Center = center;
    p.SlabCount = 3;
    for (int i = 0; i < 3; ++i) {
        const float h = std::abs(halfExtents[i]);
        p.G[i] = r[i] * h;
        p.Slabs[i] = Slab{r[i], dot(r[i], center), h};
    }
    return s;
}

Aabb Bounds(const WorldShape& s) {
    switch (s.Kind) {
        case ShapeKind::Sphere:
            return {s.Center - Vector3(s.Radius), s.Center + Vector3(s.Radius)};
        case ShapeKind::Capsule: {
            const Vector3 a = s.Center - s.Half, b = s.Center + s.Half;
            return {glm::min(a, b) - Vector3(s.Radius), glm::max(a, b) + Vector3(s.Radius)};
        }
        default: {
            const Vector3 e(s.Poly.Support(Vector3(1, 0, 0)), s.Poly.Support(Vector3(0, 1, 0)),
                            s.Poly.Support(Vector3(0, 0, 1)));
            return {s.Center - e, s.Center + e};
        }
    }
}

void Translate(WorldShape& s, const Vector3& delta) {
    s.Center += delta;
    if (IsRound(s.Kind)) return;
    s.Poly.Center += delta;
    for (int i = 0; i < s.Poly.SlabCount; ++i) s.Poly.Slabs[i].C += dot(s.Poly.Slabs[i].N, delta);
}

// ---- queries ----

bool RayHit(const WorldShape& s, const Vector3& o, const Vector3& d, float maxT, float& t, Vector3& normal) {
    switch (s.Kind) {
        case ShapeKind::Sphere: {
            const Vector3 m = o - s.Center;
            if (dot(m, m) < s.Radius * s.Radius) return false;
            float te;
            if (!EntryIntoBall(o, d, s.Center, s.Radius, te) || te > maxT) return false;
            t = te;
            normal = s.Radius > 0.f ? (o + d * t - s.Center) / s.Radius : -d;
            return true;
        }
        case ShapeKind::Capsule: {
            const Vector3 a = s.Center - s.Half, b = s.Center + s.Half;
            const Vector3 m = o - ClosestOnSegment(o, a, b);
            if (dot(m, m) < s.Radius * s.Radius) return false;
            float te;
            if (!EntryIntoCapsule(o, d, a, b, s.Radius, te) || te > maxT) return false;
            t = te;
            const Vector3 p = o + d * t;
            const Vector3 away = p - ClosestOnSegment(p, a, b);
            const float len = glm::length(away);
            normal = len > 0.f ? away / len : -d;
            return true;
        }
        default: {
            float tEnter, tExit;
            int enter;
            Vector3 n;
            if (!ClipSlabs(s.Poly.Slabs, s.Poly.SlabCount, o, d, 0.f, tEnter, tExit, enter, n)) return false;
            if (tEnter < 0.f || tEnter > maxT) return false;
            t = tEnter;
            normal = n;
            return true;
        }
    }
}

bool Sweep(const WorldShape& cast, const Vector3& d, float maxT, const WorldShape& target, float& t,
           Vector3& normal) {
    if (cast.Empty || target.Empty) return false;
    const bool castRound = IsRound(cast.Kind), targetRound = IsRound(target.Kind);
    if (castRound && targetRound) {
        if (cast.Kind == ShapeKind::Capsule && target.Kind == ShapeKind::Capsule)
            return CapsuleVsCapsule(cast, d, maxT, target, t, normal);
        // A ball against a capsule either way round: the sum is a capsule round the target's centre.
        const Vector3 half = target.Kind == ShapeKind::Capsule ? target.Half : cast.Half;
        return SweepRounded(target.Center - half, target.Center + half, cast.Radius + target.Radius, cast.Center,
                            d, maxT, t, normal);
    }
    if (castRound)
        return SegmentVsPolytope(cast.Center, cast.Half, cast.Radius, d, maxT, target.Poly, t, normal);
    if (targetRound) {
        // The polytope meets the round target as the target, moving the other way, meets it.
        if (!SegmentVsPolytope(target.Center, target.Half, target.Radius, -d, maxT, cast.Poly, t, normal))
            return false;
        normal = t > 0.f ? -normal : -d;
        return true;
    }
    return PolytopeVsPolytope(cast.Poly, d, maxT, target.Poly, t, normal);
}

float Distance(const WorldShape& s, const Vector3& p) {
    switch (s.Kind) {
        case ShapeKind::Sphere:
            return std::max(0.f, glm::length(p - s.Center) - s.Radius);
        case ShapeKind::Capsule:
            return std::max(0.f, glm::length(p - ClosestOnSegment(p, s.Center - s.Half, s.Center + s.Half)) -
                                     s.Radius);
        default: {
            Core core;
            core.Slabs = s.Poly.Slabs;
            core.Count = s.Poly.SlabCount;
            core.Poly = &s.Poly;
            core.Offset = s.Poly.Center;
            return CoreDistance(core, p);
        }
    }
}

}  // namespace engine::collision
