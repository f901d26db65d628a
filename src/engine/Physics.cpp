// The collision world behind Physics.h. In this file, in order:
// - a collider's record (`Proxy`), trigger contacts, found hits and their order, ray-box clipping
// - `PhysicsWorld::Impl`: the uniform grid over x-z and its cell table (grid), then the triggers,
//   the refresh queue and the transforms' collider chains (colliders)
// - collider bookkeeping: colliders registered, enabled, changed and gone as the scene reports them
// - world: construction, the ray, box and sphere queries, `Step` and the trigger hooks it delivers

#include "engine/Physics.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "engine/Collider.h"
#include "engine/PhysicsShapes_internal.h"
#include "engine/Scene.h"

namespace engine {

using namespace collision;

namespace {

constexpr uint32_t kNone = ~0u;
// A collider spanning more cells than this sits in a short list that every query tests.
constexpr long long kMaxCellsPerCollider = 1024;
// The cell table covers at most this many cells (a thousand by a thousand); a collider far
// outside the others, which would stretch it further, goes to that list too. This also bounds
// the walk of an unlimited ray.
constexpr long long kMaxTableCells = 1 << 20;
// Cell coordinates stay well inside int range.
constexpr float kMaxCellCoord = 1e8f;

struct CellRect {
    int X0 = 0, Z0 = 0, X1 = -1, Z1 = -1;
    bool operator==(const CellRect&) const = default;
};

struct Contact {
    uint32_t Id;
    uint32_t Generation;
};

// A trigger's neighbourhood, as dynamic trees keep fat bounds: the non-trigger colliders whose
// bounds met a box grown around its sweep, taken from the grid when the box was made. While the
// grid stays as it was and the trigger's sweep stays inside the box, those are all it can touch,
// so a step tests them without a walk over the grid's cells.
// Room for the colliders around a typical one and itself; the box and the first few sit on one
// cache line.
struct alignas(64) Neighbourhood {
    static constexpr uint32_t kMax = 24;
    Aabb Box;
    uint32_t Epoch = 0;  // the grid's epoch when it was taken; 0: none
    uint32_t Count = 0;  // more than kMax: too crowded to keep, the step walks the grid
    uint32_t Ids[kMax];
};
// How far the box reaches beyond the sweep, in world units, and how many of the last step's moves
// it reaches ahead along the way the trigger went.
constexpr float kNeighbourhoodMargin = 0.25f;
constexpr float kNeighbourhoodAhead = 4.f;

// What the trigger step reads sits on the first cache line, what making the shape reads on the
// second, so a step over many triggers reads one line of each.
struct alignas(64) Proxy {
    GameObject* Object = nullptr;
    uint32_t Generation = 0;
    int ColliderId = 0;
    bool Active = false;    // enabled and its object active in the hierarchy
    bool Trigger = false;
    bool Fresh = false;     // a trigger activated since the last step
    bool InGrid = false;    // in the cells, or in the oversized list
    bool Oversized = false;
    bool Queued = false;  // waiting in the refresh list
    Vector3 PreviousCenter{0, 0, 0};
    // A trigger's colliders touching it at the end of the last step, in the world's contact list.
    uint32_t ContactBegin = 0, ContactCount = 0;
    Collider* Owner = nullptr;  // none: a free slot
    Transform* Xform = nullptr;
    ShapeParams Params;  // the collider's, as last told
    CellRect Rect;
};

struct Found {
    uint32_t Id;
    float T;
    int ColliderId;
    Vector3 Normal;
    bool TouchingAtEnd = false;
};

// Distances that differ by float rounding only (under the slop) count as equal, so that ties
// such as six colliders around a point come out by instance id.
long long DistanceBucket(float t) { return std::llround(static_cast<double>(t) / kSlop); }

bool FoundBefore(const Found& a, const Found& b) {
    const long long ba = DistanceBucket(a.T), bb = DistanceBucket(b.T);
    return ba < bb || (ba == bb && a.ColliderId < b.ColliderId);
}

struct Event {
    uint32_t Trigger, TriggerGeneration;
    uint32_t Other, OtherGeneration;
};

bool Contains(const Aabb& outer, const Aabb& inner) {
    return inner.Min.x >= outer.Min.x && inner.Min.y >= outer.Min.y && inner.Min.z >= outer.Min.z &&
           inner.Max.x <= outer.Max.x && inner.Max.y <= outer.Max.y && inner.Max.z <= outer.Max.z;
}

bool Finite(const Aabb& b) {
    return std::isfinite(b.Min.x) && std::isfinite(b.Min.y) && std::isfinite(b.Min.z) && std::isfinite(b.Max.x) &&
           std::isfinite(b.Max.y) && std::isfinite(b.Max.z);
}

ShapeKind KindOf(ColliderShape s) {
    switch (s) {
        case ColliderShape::Sphere: return ShapeKind::Sphere;
        case ColliderShape::Box: return ShapeKind::Box;
        case ColliderShape::HexPrism: return ShapeKind::HexPrism;
        case ColliderShape::Capsule: return ShapeKind::Capsule;
    }
    return ShapeKind::Sphere;
}

// Clips the line o + t d to the box; false if it misses it within [t0, t1].
bool ClipToBox(const Vector3& o, const Vector3& d, const Aabb& box, float& t0, float& t1) {
    for (int i = 0; i < 3; ++i) {
        if (d[i] == 0.f) {
            if (o[i] < box.Min[i] || o[i] > box.Max[i]) return false;
            continue;
        }
        const float inv = 1.f / d[i];
        float a = (box.Min[i] - o[i]) * inv, b = (box.Max[i] - o[i]) * inv;
        if (a > b) std::swap(a, b);
        t0 = std::max(t0, a);
        t1 = std::min(t1, b);
        if (t0 > t1) return false;
    }
    return true;
}

// A ray against collider bounds widened by the slop, with its reciprocal direction ready.
struct RayBox {
    RayBox(const Vector3& o, const Vector3& d, float maxT) : Origin(o), MaxT(maxT) {
        for (int i = 0; i < 3; ++i) {
            Parallel[i] = d[i] == 0.f;
            Inv[i] = Parallel[i] ? 0.f : 1.f / d[i];
        }
    }
    bool Hits(const Aabb& b, float& enter) const {
        float t0 = 0.f, t1 = MaxT;
        for (int i = 0; i < 3; ++i) {
            const float lo = b.Min[i] - kSlop, hi = b.Max[i] + kSlop;
            if (Parallel[i]) {
                if (Origin[i] < lo || Origin[i] > hi) return false;
                continue;
            }
            float a = (lo - Origin[i]) * Inv[i], c = (hi - Origin[i]) * Inv[i];
            if (a > c) std::swap(a, c);
            t0 = std::max(t0, a);
            t1 = std::min(t1, c);
            if (t0 > t1) return false;
        }
        enter = t0;
        return true;
    }
    Vector3 Origin, Inv;
    float MaxT;
    bool Parallel[3];
};

}  // namespace

struct PhysicsWorld::Impl {
    // A collider in a cell, with its bounds, so that most candidates are turned down without
    // a look at the collider itself.
    struct Entry {
        uint32_t Id;
        Aabb Box;
    };
    struct Cell {
        std::vector<Entry> Items;
        float MinY = 0.f, MaxY = 0.f;
    };

    Scene* TheScene = nullptr;
    float CellSize = 2.f;
    float InvCell = 0.5f;

    std::vector<Proxy> Proxies;
    std::vector<WorldShape> Shapes;
    std::vector<Aabb> Boxes;
    std::vector<uint32_t> Marks;
    std::vector<Neighbourhood> Near;  // by proxy, for triggers
    // By proxy, apart from the rest so that following the moved transforms touches little: the
    // next collider on the same transform (the transform's tracker value names the first), and
    // for a trigger whether its transform moved since the step last made its shape.
    std::vector<uint32_t> NextOnXform;
    enum : uint8_t { kNotTrigger, kTrigger, kTriggerMoved };
    std::vector<uint8_t> TriggerState;
    // Bumped whenever the grid's content changes (a non-trigger collider put in, moved or taken
    // out), so that every trigger's neighbourhood is taken again.
    uint32_t GridEpoch = 1;
    std::vector<GameObject*> Objects;  // each collider's object, for the layer tests
    uint32_t MarkStamp = 0;
    std::vector<uint32_t> FreeSlots;
    std::vector<uint32_t> Triggers;  // by collider instance id
    std::vector<uint32_t> Refresh;
    std::vector<uint32_t> Oversized;
    bool Stepping = false;

    // The uniform grid over x-z: a table of cell indices over a rectangle that grows as
    // colliders come, and the cells that exist.
    std::vector<Cell> Cells;
    std::vector<std::pair<int, int>> CellCoords;
    std::vector<int32_t> Table;  // -1: no cell
    CellRect TableRect;
    int TableWidth = 0;
    // Bounds of every cell that ever held a collider (never shrinks).
    bool HasRegion = false;
    CellRect Region;
    float RegionMinY = 0.f, RegionMaxY = 0.f;

    // Scratch kept between calls so queries and steps allocate nothing once warm.
    std::vector<Found> Scratch;
    std::vector<Event> Events;
    WorldShape Cast;
    // Trigger contacts: those of the last step, and those being found, in trigger order.
    std::vector<Contact> Contacts, NextContacts;

    // ---- grid ----

    static bool Inside(const CellRect& outer, const CellRect& r) {
        return r.X0 >= outer.X0 && r.X1 <= outer.X1 && r.Z0 >= outer.Z0 && r.Z1 <= outer.Z1;
    }
    static long long Area(const CellRect& r) {
        return (static_cast<long long>(r.X1) - r.X0 + 1) * (static_cast<long long>(r.Z1) - r.Z0 + 1);
    }

    int32_t& Slot(int x, int z) {
        return Table[static_cast<size_t>(z - TableRect.Z0) * TableWidth + static_cast<size_t>(x - TableRect.X0)];
    }

    int32_t FindCell(int x, int z) const {
        if (x < TableRect.X0 || x > TableRect.X1 || z < TableRect.Z0 || z > TableRect.Z1) return -1;
        return Table[static_cast<size_t>(z - TableRect.Z0) * TableWidth + static_cast<size_t>(x - TableRect.X0)];
    }

    // Makes the table cover r, with room to spare on the sides that grow so a world built piece by
    // piece rebuilds it only a few times; false if that would make it too big.
    bool Cover(const CellRect& r) {
        if (!Table.empty() && Inside(TableRect, r)) return true;
        CellRect exact = r;
        if (!Table.empty())
            exact = CellRect{std::min(TableRect.X0, r.X0), std::min(TableRect.Z0, r.Z0), std::max(TableRect.X1, r.X1),
                             std::max(TableRect.Z1, r.Z1)};
        if (Area(exact) > kMaxTableCells) return false;
        CellRect roomy = exact;
        const int w = exact.X1 - exact.X0 + 1, h = exact.Z1 - exact.Z0 + 1;
        if (Table.empty() || r.X0 < TableRect.X0) roomy.X0 -= std::max(8, w / 2);
        if (Table.empty() || r.X1 > TableRect.X1) roomy.X1 += std::max(8, w / 2);
        if (Table.empty() || r.Z0 < TableRect.Z0) roomy.Z0 -= std::max(8, h / 2);
        if (Table.empty() || r.Z1 > TableRect.Z1) roomy.Z1 += std::max(8, h / 2);
        TableRect = Area(roomy) <= kMaxTableCells ? roomy : exact;
        TableWidth = TableRect.X1 - TableRect.X0 + 1;
        Table.assign(static_cast<size_t>(Area(TableRect)), -1);
        for (size_t c = 0; c < CellCoords.size(); ++c)
            Slot(CellCoords[c].first, CellCoords[c].second) = static_cast<int32_t>(c);
        return true;
    }

    bool RectOf(const Aabb& b, CellRect& r) const {
        const float x0 = b.Min.x * InvCell, x1 = b.Max.x * InvCell, z0 = b.Min.z * InvCell, z1 = b.Max.z * InvCell;
        if (!(std::abs(x0) < kMaxCellCoord && std::abs(x1) < kMaxCellCoord && std::abs(z0) < kMaxCellCoord &&
              std::abs(z1) < kMaxCellCoord))
            return false;
        r = CellRect{static_cast<int>(std::floor(x0)), static_cast<int>(std::floor(z0)),
                     static_cast<int>(std::floor(x1)), static_cast<int>(std::floor(z1))};
        const long long count = (static_cast<long long>(r.X1) - r.X0 + 1) * (static_cast<long long>(r.Z1) - r.Z0 + 1);
        return count <= kMaxCellsPerCollider;
    }

    void GridChanged() {
        if (++GridEpoch == 0) {
            for (Neighbourhood& n : Near) n.Epoch = 0;
            GridEpoch = 1;
        }
    }

    void Insert(uint32_t id) {
        Proxy& p = Proxies[id];
        const Aabb& b = Boxes[id];
        p.InGrid = true;
        GridChanged();
        CellRect r;
        if (!RectOf(b, r) || !Cover(r)) {
            p.Oversized = true;
            Oversized.push_back(id);
            return;
        }
        p.Rect = r;
        for (int x = r.X0; x <= r.X1; ++x) {
            for (int z = r.Z0; z <= r.Z1; ++z) {
                int32_t& slot = Slot(x, z);
                if (slot < 0) {
                    slot = static_cast<int32_t>(Cells.size());
                    Cells.emplace_back();
                    CellCoords.emplace_back(x, z);
                }
                Cell& cell = Cells[static_cast<size_t>(slot)];
                if (cell.Items.empty()) {
                    cell.MinY = b.Min.y;
                    cell.MaxY = b.Max.y;
                } else {
                    cell.MinY = std::min(cell.MinY, b.Min.y);
                    cell.MaxY = std::max(cell.MaxY, b.Max.y);
                }
                cell.Items.push_back(Entry{id, b});
            }
        }
        if (!HasRegion) {
            HasRegion = true;
            Region = r;
            RegionMinY = b.Min.y;
            RegionMaxY = b.Max.y;
        } else {
            Region = CellRect{std::min(Region.X0, r.X0), std::min(Region.Z0, r.Z0), std::max(Region.X1, r.X1),
                              std::max(Region.Z1, r.Z1)};
            RegionMinY = std::min(RegionMinY, b.Min.y);
            RegionMaxY = std::max(RegionMaxY, b.Max.y);
        }
    }

    static Entry& Find(Cell& cell, uint32_t id) {
        auto it = std::find_if(cell.Items.begin(), cell.Items.end(), [id](const Entry& e) { return e.Id == id; });
        assert(it != cell.Items.end() && "a collider is listed in each cell of its rectangle");
        return *it;
    }

    void Remove(uint32_t id) {
        Proxy& p = Proxies[id];
        if (!p.InGrid) return;
        p.InGrid = false;
        GridChanged();
        if (p.Oversized) {
            p.Oversized = false;
            Oversized.erase(std::find(Oversized.begin(), Oversized.end(), id));
            return;
        }
        const CellRect& r = p.Rect;
        for (int x = r.X0; x <= r.X1; ++x) {
            for (int z = r.Z0; z <= r.Z1; ++z) {
                const int32_t c = FindCell(x, z);
                assert(c >= 0 && "a collider's cells exist while it is in them");
                Cell& cell = Cells[static_cast<size_t>(c)];
                Entry& e = Find(cell, id);
                e = cell.Items.back();
                cell.Items.pop_back();
                // Tighten the cell's height range to what is left.
                for (size_t i = 0; i < cell.Items.size(); ++i) {
                    const Aabb& o = cell.Items[i].Box;
                    cell.MinY = i == 0 ? o.Min.y : std::min(cell.MinY, o.Min.y);
                    cell.MaxY = i == 0 ? o.Max.y : std::max(cell.MaxY, o.Max.y);
                }
            }
        }
    }

    // After a collider's bounds changed: same cells means only the height ranges grow.
    void Regrid(uint32_t id) {
        Proxy& p = Proxies[id];
        const Aabb& b = Boxes[id];
        if (!p.Active || Shapes[id].Empty || !Finite(b)) {
            Remove(id);
            return;
        }
        CellRect r;
        if (p.InGrid && !p.Oversized && RectOf(b, r) && r == p.Rect) {
            GridChanged();
            for (int x = r.X0; x <= r.X1; ++x) {
                for (int z = r.Z0; z <= r.Z1; ++z) {
                    Cell& cell = Cells[static_cast<size_t>(FindCell(x, z))];
                    Find(cell, id).Box = b;
                    cell.MinY = std::min(cell.MinY, b.Min.y);
                    cell.MaxY = std::max(cell.MaxY, b.Max.y);
                }
            }
            RegionMinY = std::min(RegionMinY, b.Min.y);
            RegionMaxY = std::max(RegionMaxY, b.Max.y);
            return;
        }
        Remove(id);
        Insert(id);
    }

    Aabb RegionBox() const {
        return Aabb{Vector3(Region.X0 * CellSize, RegionMinY, Region.Z0 * CellSize),
                    Vector3((Region.X1 + 1) * CellSize, RegionMaxY, (Region.Z1 + 1) * CellSize)};
    }

    uint32_t NextMark() {
        if (++MarkStamp == 0) {
            std::fill(Marks.begin(), Marks.end(), 0u);
            MarkStamp = 1;
        }
        return MarkStamp;
    }

    // Calls visit(id) once for each collider whose bounds meet the box. A collider in several
    // cells is taken in the first cell its rectangle shares with the box's.
    template <class Visit>
    void ForEachNear(const Aabb& box, Visit&& visit) {
        for (uint32_t id : Oversized)
            if (Boxes[id].Overlaps(box)) visit(id);
        if (!HasRegion) return;
        const float x0 = std::max(box.Min.x * InvCell, static_cast<float>(Region.X0));
        const float x1 = std::min(box.Max.x * InvCell, static_cast<float>(Region.X1));
        const float z0 = std::max(box.Min.z * InvCell, static_cast<float>(Region.Z0));
        const float z1 = std::min(box.Max.z * InvCell, static_cast<float>(Region.Z1));
        if (!(x0 <= x1 + 1.f && z0 <= z1 + 1.f)) return;
        const int ix0 = static_cast<int>(std::floor(x0)), ix1 = std::min(Region.X1, static_cast<int>(std::floor(x1)));
        const int iz0 = static_cast<int>(std::floor(z0)), iz1 = std::min(Region.Z1, static_cast<int>(std::floor(z1)));
        for (int x = ix0; x <= ix1; ++x) {
            for (int z = iz0; z <= iz1; ++z) {
                const int32_t c = FindCell(x, z);
                if (c < 0) continue;
                const Cell& cell = Cells[static_cast<size_t>(c)];
                if (cell.MaxY < box.Min.y || cell.MinY > box.Max.y) continue;
                for (const Entry& e : cell.Items) {
                    if (!e.Box.Overlaps(box)) continue;
                    if (x != ix0 || z != iz0) {
                        // The same floors as when it was put in its cells.
                        const int fx = std::max(ix0, static_cast<int>(std::floor(e.Box.Min.x * InvCell)));
                        const int fz = std::max(iz0, static_cast<int>(std::floor(e.Box.Min.z * InvCell)));
                        if (fx != x || fz != z) continue;
                    }
                    visit(e.Id);
                }
            }
        }
    }

    // Walks the cells along the ray (x-z traversal of a 3D ray, t in [0, maxT]) in order and
    // calls visit(id, t) once per collider whose bounds the ray enters, at t. After each cell,
    // done(t) is asked whether anything beyond the ray's exit t from that cell still matters.
    template <class Visit, class Done>
    void WalkRay(const Vector3& o, const Vector3& d, float maxT, Visit&& visit, Done&& done) {
        if (!HasRegion) return;
        float t0 = 0.f, t1 = maxT;
        if (!ClipToBox(o, d, RegionBox(), t0, t1)) return;
        const uint32_t stamp = NextMark();
        const RayBox ray(o, d, maxT);
        const Vector3 start = o + d * t0;
        int ix = std::clamp(static_cast<int>(std::floor(start.x * InvCell)), Region.X0, Region.X1);
        int iz = std::clamp(static_cast<int>(std::floor(start.z * InvCell)), Region.Z0, Region.Z1);
        const int stepX = d.x > 0.f ? 1 : (d.x < 0.f ? -1 : 0);
        const int stepZ = d.z > 0.f ? 1 : (d.z < 0.f ? -1 : 0);
        const float invX = stepX != 0 ? 1.f / d.x : 0.f, invZ = stepZ != 0 ? 1.f / d.z : 0.f;
        constexpr float inf = std::numeric_limits<float>::infinity();
        float t = t0;
        for (;;) {
            const float tx = stepX == 0 ? inf : ((ix + (stepX > 0 ? 1 : 0)) * CellSize - o.x) * invX;
            const float tz = stepZ == 0 ? inf : ((iz + (stepZ > 0 ? 1 : 0)) * CellSize - o.z) * invZ;
            const float tEnd = std::min({tx, tz, t1});
            const int32_t c = FindCell(ix, iz);
            if (c >= 0) {
                const Cell& cell = Cells[static_cast<size_t>(c)];
                const float ya = o.y + d.y * t, yb = o.y + d.y * tEnd;
                if (std::max(ya, yb) >= cell.MinY - kSlop && std::min(ya, yb) <= cell.MaxY + kSlop) {
                    for (const Entry& e : cell.Items) {
                        float enter;
                        if (!ray.Hits(e.Box, enter) || Marks[e.Id] == stamp) continue;
                        Marks[e.Id] = stamp;
                        visit(e.Id, enter);
                    }
                }
            }
            if (tEnd >= t1 || done(tEnd)) return;
            if (tx <= tz) {
                ix += stepX;
                if (ix < Region.X0 || ix > Region.X1) return;
            } else {
                iz += stepZ;
                if (iz < Region.Z0 || iz > Region.Z1) return;
            }
            t = tEnd;
        }
    }

    // ---- colliders ----

    // Layers change without notice, so they are read from the object at each query.
    bool LayerIn(uint32_t id, int mask) const {
        return (static_cast<unsigned>(mask) >> Objects[id]->GetLayer()) & 1u;
    }

    void Queue(uint32_t id) {
        Proxy& p = Proxies[id];
        if (p.Queued) return;
        p.Queued = true;
        Refresh.push_back(id);
    }

    void AddTrigger(uint32_t id) {
        const int key = Proxies[id].ColliderId;
        auto it = std::lower_bound(Triggers.begin(), Triggers.end(), key,
                                   [this](uint32_t a, int k) { return Proxies[a].ColliderId < k; });
        Triggers.insert(it, id);
    }

    void DropTrigger(uint32_t id) {
        auto it = std::find(Triggers.begin(), Triggers.end(), id);
        if (it != Triggers.end()) Triggers.erase(it);
        Proxies[id].ContactCount = 0;
    }

    void Rebuild(uint32_t id) {
        Proxy& p = Proxies[id];
        MakeWorldShape(p.Params, p.Xform->GetLocalToWorldMatrix(), Shapes[id]);
        Boxes[id] = Bounds(Shapes[id]);
        if (!p.Trigger) Regrid(id);
    }

    static void ReadParams(const Collider& c, ShapeParams& params);

    // Only the step reads a trigger's shape (queries never see triggers). The step's own sync
    // (`forStep`) makes a moved active trigger's shape as it takes the move, while the transform is
    // at hand; a query's sync only notes the move, and the step makes the shape later.
    void Sync(bool forStep = false) {
        for (size_t i = 0; i < Refresh.size(); ++i) {
            const uint32_t id = Refresh[i];
            Proxy& p = Proxies[id];
            p.Queued = false;
            if (p.Owner && p.Active) Rebuild(id);
        }
        Refresh.clear();
        // Only the transforms that moved: the scene lists each tracked one once per change.
        TheScene->TakeMoved([this, forStep](Transform& t) {
            bool unread = false;
            for (uint32_t id = t.GetTracker() - 1; id != kNoProxy; id = NextOnXform[id]) {
                if (TriggerState[id] == kNotTrigger) {
                    if (Proxies[id].Active) Rebuild(id);
                } else if (forStep && Proxies[id].Active) {
                    TriggerState[id] = kTrigger;
                    Rebuild(id);
                } else {
                    TriggerState[id] = kTriggerMoved;
                    unread = true;
                }
            }
            // Read, so that a change of an ancestor reaches it again. A noted trigger's is read
            // when the step makes its shape, or when it is switched on again.
            if (!unread) t.GetLocalToWorldMatrix();
        });
    }

    // A trigger whose move a query noted, or one switched on again: its shape, made before the step
    // reads it.
    void RebuildMovedTrigger(uint32_t id) {
        if (TriggerState[id] != kTriggerMoved) return;
        TriggerState[id] = kTrigger;
        Rebuild(id);
    }

    static constexpr uint32_t kNoProxy = 0xFFFFFFFFu;

    // Each transform with colliders names its first one; the others follow in a chain.
    void Track(uint32_t id) {
        Proxy& p = Proxies[id];
        const uint32_t first = p.Xform->GetTracker();
        NextOnXform[id] = first == 0 ? kNoProxy : first - 1;
        p.Xform->SetTracker(id + 1);
    }
    void Untrack(uint32_t id) {
        Proxy& p = Proxies[id];
        const uint32_t first = p.Xform->GetTracker() - 1;
        if (first == id) {
            p.Xform->SetTracker(NextOnXform[id] == kNoProxy ? 0 : NextOnXform[id] + 1);
        } else {
            uint32_t k = first;
            while (NextOnXform[k] != id) k = NextOnXform[k];
            NextOnXform[k] = NextOnXform[id];
        }
        NextOnXform[id] = kNoProxy;
    }

    uint32_t Register(Collider& c, PhysicsWorld* world);
    void Unregister(Collider& c);
    void Deliver();
};

// ---- collider bookkeeping ----

void PhysicsWorld::Impl::ReadParams(const Collider& c, ShapeParams& params) {
    params.Kind = KindOf(c._shape);
    params.Center = c._center;
    params.Size = c._size;
    params.Radius = c._radius;
    params.Height = c._height;
    params.Axis = static_cast<int>(c._axis);
}

uint32_t PhysicsWorld::Impl::Register(Collider& c, PhysicsWorld* world) {
    assert(c._world == nullptr && "a collider belongs to one collision world");
    uint32_t id;
    if (!FreeSlots.empty()) {
        id = FreeSlots.back();
        FreeSlots.pop_back();
    } else {
        id = static_cast<uint32_t>(Proxies.size());
        Proxies.emplace_back();
        Shapes.emplace_back();
        Boxes.emplace_back();
        Marks.push_back(0);
        Objects.push_back(nullptr);
        Near.emplace_back();
        NextOnXform.push_back(kNoProxy);
        TriggerState.push_back(kNotTrigger);
    }
    Proxy& p = Proxies[id];
    p.Owner = &c;
    p.Object = &c.GetGameObject();
    Objects[id] = p.Object;
    p.Xform = &c.GetTransform();
    Track(id);
    ++p.Generation;
    p.ColliderId = c.GetInstanceID();
    p.Active = c.IsActiveAndEnabled();
    p.Trigger = c.IsTrigger();
    TriggerState[id] = p.Trigger ? kTrigger : kNotTrigger;
    ReadParams(c, p.Params);
    p.InGrid = p.Oversized = p.Queued = false;
    p.Fresh = true;
    p.ContactCount = 0;
    Near[id].Epoch = 0;
    c._world = world;
    c._proxy = id;
    if (p.Trigger) AddTrigger(id);
    Queue(id);
    return id;
}

void PhysicsWorld::Impl::Unregister(Collider& c) {
    const uint32_t id = c._proxy;
    Proxy& p = Proxies[id];
    assert(p.Owner == &c && "a collider's proxy points back at it");
    Remove(id);
    if (p.Trigger) DropTrigger(id);
    p.ContactCount = 0;
    Untrack(id);
    TriggerState[id] = kNotTrigger;
    p.Owner = nullptr;
    p.Object = nullptr;
    p.Xform = nullptr;
    p.Active = false;
    ++p.Generation;
    FreeSlots.push_back(id);
    c._world = nullptr;
    c._proxy = 0;
}

void PhysicsWorld::OnComponent(void* context, Component& component, bool added) {
    auto* world = static_cast<PhysicsWorld*>(context);
    auto* collider = dynamic_cast<Collider*>(&component);
    if (!collider) return;
    if (added)
        world->_impl->Register(*collider, world);
    else if (collider->_world == world)
        world->_impl->Unregister(*collider);
}

void PhysicsWorld::ColliderEnabled(Collider& c, bool enabled) {
    Impl& w = *_impl;
    const uint32_t id = c._proxy;
    Proxy& p = w.Proxies[id];
    p.Active = enabled;
    p.ContactCount = 0;
    if (enabled) {
        // Taken out of a pool and placed: no sweep from where it was parked.
        p.Fresh = true;
        w.Queue(id);
    } else {
        w.Remove(id);
    }
}

void PhysicsWorld::ColliderChanged(Collider& c) {
    Impl& w = *_impl;
    const uint32_t id = c._proxy;
    Proxy& p = w.Proxies[id];
    if (p.Trigger != c.IsTrigger()) {
        if (p.Trigger) {
            w.DropTrigger(id);
        } else {
            w.Remove(id);
            w.AddTrigger(id);
            p.Fresh = true;
        }
        p.Trigger = c.IsTrigger();
        w.TriggerState[id] = p.Trigger ? Impl::kTrigger : Impl::kNotTrigger;
    }
    Impl::ReadParams(c, p.Params);
    w.Queue(id);
}

void PhysicsWorld::ColliderGone(Collider& c) { _impl->Unregister(c); }

// ---- world ----

PhysicsWorld::PhysicsWorld(Scene& scene, float cellSize) : _impl(std::make_unique<Impl>()) {
    assert(cellSize > 0.f && "grid cells have a positive size");
    _impl->TheScene = &scene;
    _impl->CellSize = cellSize;
    _impl->InvCell = 1.f / cellSize;
    scene.AddComponentListener(&PhysicsWorld::OnComponent, this);
    // Take in the colliders that are there already, in hierarchy order.
    std::vector<GameObject*> stack(scene.GetRootObjects().rbegin(), scene.GetRootObjects().rend());
    while (!stack.empty()) {
        GameObject* go = stack.back();
        stack.pop_back();
        for (const auto& comp : go->GetComponents())
            if (auto* c = dynamic_cast<Collider*>(comp.get()); c && !c->_world) _impl->Register(*c, this);
        Transform& t = go->GetTransform();
        for (int i = t.GetChildCount() - 1; i >= 0; --i) stack.push_back(&t.GetChild(i)->GetGameObject());
    }
}

PhysicsWorld::~PhysicsWorld() {
    _impl->TheScene->RemoveComponentListener(this);
    for (Proxy& p : _impl->Proxies) {
        if (!p.Owner) continue;
        p.Xform->SetTracker(0);
        p.Owner->_world = nullptr;
        p.Owner->_proxy = 0;
    }
}

void PhysicsWorld::SyncTransforms() { _impl->Sync(); }

bool PhysicsWorld::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, int layerMask) {
    return Raycast(ray.origin, ray.direction, hit, maxDistance, layerMask);
}

bool PhysicsWorld::Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance,
                           int layerMask) {
    Impl& w = *_impl;
    w.Sync();
    const float len = glm::length(direction);
    if (!(len > 0.f) || !std::isfinite(len) || !(maxDistance >= 0.f)) return false;
    const Vector3 d = direction / len;
    float best = maxDistance;
    uint32_t bestId = kNone;
    Vector3 bestNormal(0, 0, 0);
    auto test = [&](uint32_t id, float boxEnter) {
        float t;
        Vector3 n;
        if (boxEnter > best || !RayHit(w.Shapes[id], origin, d, best, t, n)) return;
        if (bestId != kNone && t == best && w.Proxies[id].ColliderId > w.Proxies[bestId].ColliderId) return;
        if (!w.LayerIn(id, layerMask)) return;
        best = t;
        bestId = id;
        bestNormal = n;
    };
    for (uint32_t id : w.Oversized) test(id, 0.f);
    // Colliders met further on are entered beyond the cell's exit, so a hit before it is final.
    w.WalkRay(origin, d, maxDistance, test, [&](float cellExit) { return bestId != kNone && best <= cellExit; });
    if (bestId == kNone) return false;
    hit.Point = origin + d * best;
    hit.Normal = bestNormal;
    hit.Distance = best;
    hit.Collider = w.Proxies[bestId].Owner;
    return true;
}

int PhysicsWorld::RaycastAll(const Ray& ray, std::vector<RaycastHit>& hits, float maxDistance, int layerMask) {
    return RaycastAll(ray.origin, ray.direction, hits, maxDistance, layerMask);
}

int PhysicsWorld::RaycastAll(const Vector3& origin, const Vector3& direction, std::vector<RaycastHit>& hits,
                             float maxDistance, int layerMask) {
    Impl& w = *_impl;
    w.Sync();
    hits.clear();
    const float len = glm::length(direction);
    if (!(len > 0.f) || !std::isfinite(len) || !(maxDistance >= 0.f)) return 0;
    const Vector3 d = direction / len;
    w.Scratch.clear();
    auto test = [&](uint32_t id, float) {
        float t;
        Vector3 n;
        if (RayHit(w.Shapes[id], origin, d, maxDistance, t, n) && w.LayerIn(id, layerMask))
            w.Scratch.push_back(Found{id, t, w.Proxies[id].ColliderId, n});
    };
    for (uint32_t id : w.Oversized) test(id, 0.f);
    w.WalkRay(origin, d, maxDistance, test, [](float) { return false; });
    std::sort(w.Scratch.begin(), w.Scratch.end(), FoundBefore);
    for (const Found& f : w.Scratch)
        hits.push_back(RaycastHit{origin + d * f.T, f.Normal, f.T, w.Proxies[f.Id].Owner});
    return static_cast<int>(hits.size());
}

int PhysicsWorld::BoxCastAll(const Vector3& center, const Vector3& halfExtents, const Vector3& direction,
                             std::vector<RaycastHit>& hits, const Quaternion& orientation, float maxDistance,
                             int layerMask) {
    Impl& w = *_impl;
    w.Sync();
    hits.clear();
    if (!(maxDistance >= 0.f)) return 0;
    const float len = glm::length(direction);
    const bool moves = len > 0.f && std::isfinite(len);
    const Vector3 d = moves ? direction / len : Vector3(0, 0, 0);
    const WorldShape box = MakeOrientedBox(center, orientation, halfExtents);
    const Aabb start = Bounds(box);
    float travel = moves ? maxDistance : 0.f;
    if (!std::isfinite(travel)) {
        // Unlimited: as far as the box can still meet anything.
        Aabb world = w.HasRegion ? w.RegionBox() : Aabb{center, center};
        for (uint32_t id : w.Oversized) {
            world.Min = glm::min(world.Min, w.Boxes[id].Min);
            world.Max = glm::max(world.Max, w.Boxes[id].Max);
        }
        const Vector3 reach = (start.Max - start.Min) * 0.5f;
        float t0 = 0.f, t1 = std::numeric_limits<float>::max();
        travel = ClipToBox(center, d, Aabb{world.Min - reach, world.Max + reach}, t0, t1) ? t1 : 0.f;
    }
    Aabb swept{glm::min(start.Min, start.Min + d * travel) - Vector3(kSlop),
               glm::max(start.Max, start.Max + d * travel) + Vector3(kSlop)};
    w.Scratch.clear();
    w.ForEachNear(swept, [&](uint32_t id) {
        if (!w.LayerIn(id, layerMask)) return;
        float t;
        Vector3 n;
        if (Sweep(box, d, travel, w.Shapes[id], t, n)) w.Scratch.push_back(Found{id, t, w.Proxies[id].ColliderId, n});
    });
    std::sort(w.Scratch.begin(), w.Scratch.end(), FoundBefore);
    for (const Found& f : w.Scratch)
        hits.push_back(RaycastHit{center + d * f.T, f.Normal, f.T, w.Proxies[f.Id].Owner});
    return static_cast<int>(hits.size());
}

int PhysicsWorld::OverlapSphere(const Vector3& position, float radius, std::vector<Collider*>& results,
                                int layerMask) {
    Impl& w = *_impl;
    w.Sync();
    results.clear();
    if (!(radius >= 0.f)) return 0;
    const float reach = radius + kSlop;
    const Aabb box{position - Vector3(reach), position + Vector3(reach)};
    w.Scratch.clear();
    w.ForEachNear(box, [&](uint32_t id) {
        if (!w.LayerIn(id, layerMask)) return;
        const float dist = Distance(w.Shapes[id], position);
        if (dist <= reach) w.Scratch.push_back(Found{id, dist, w.Proxies[id].ColliderId, Vector3(0, 0, 0)});
    });
    std::sort(w.Scratch.begin(), w.Scratch.end(), FoundBefore);
    for (const Found& f : w.Scratch) results.push_back(w.Proxies[f.Id].Owner);
    return static_cast<int>(results.size());
}

void PhysicsWorld::Step() {
    Impl& w = *_impl;
    assert(!w.Stepping && "Step is not called from a trigger hook");
    w.Sync(true);
    w.Events.clear();
    w.NextContacts.clear();
    for (uint32_t id : w.Triggers) {
        Proxy& p = w.Proxies[id];
        const uint32_t beforeCount = p.ContactCount;
        const Contact* before = beforeCount ? w.Contacts.data() + p.ContactBegin : nullptr;
        p.ContactBegin = static_cast<uint32_t>(w.NextContacts.size());
        p.ContactCount = 0;
        if (!p.Active) continue;
        w.RebuildMovedTrigger(id);
        const WorldShape& shape = w.Shapes[id];
        const Vector3 from = p.Fresh ? shape.Center : p.PreviousCenter;
        p.PreviousCenter = shape.Center;
        p.Fresh = false;
        if (shape.Empty) continue;
        const Vector3 delta = shape.Center - from;
        const float len = glm::length(delta);
        const bool moved = len > 0.f && std::isfinite(len);
        const Vector3 d = moved ? delta / len : Vector3(0, 0, 0);
        // The trigger where it was: for a sphere only what a sphere uses.
        WorldShape& cast = w.Cast;
        if (shape.Kind == ShapeKind::Sphere) {
            cast.Kind = ShapeKind::Sphere;
            cast.Empty = false;
            cast.Center = from;
            cast.Radius = shape.Radius;
            cast.Half = Vector3(0, 0, 0);
        } else {
            cast = shape;
            Translate(cast, from - shape.Center);
        }
        const Aabb& now = w.Boxes[id];
        const Aabb swept{glm::min(now.Min, now.Min - delta) - Vector3(kSlop),
                         glm::max(now.Max, now.Max - delta) + Vector3(kSlop)};
        w.Scratch.clear();
        auto test = [&](uint32_t other) {
            float t;
            Vector3 n;
            if (!Sweep(cast, d, moved ? len : 0.f, w.Shapes[other], t, n)) return;
            const Proxy& q = w.Proxies[other];
            if (q.Object == p.Object) return;
            // Whether the pair still touches where the trigger stopped.
            float tEnd;
            const bool atEnd = !moved || Sweep(shape, Vector3(0, 0, 0), 0.f, w.Shapes[other], tEnd, n);
            w.Scratch.push_back(Found{other, t, q.ColliderId, n, atEnd});
        };
        Neighbourhood& near = w.Near[id];
        if (near.Epoch != w.GridEpoch || !Contains(near.Box, swept)) {
            near.Box = Aabb{swept.Min - Vector3(kNeighbourhoodMargin), swept.Max + Vector3(kNeighbourhoodMargin)};
            const Vector3 ahead = delta * kNeighbourhoodAhead;
            near.Box.Min += glm::min(ahead, Vector3(0.f));
            near.Box.Max += glm::max(ahead, Vector3(0.f));
            near.Epoch = Finite(near.Box) ? w.GridEpoch : 0;
            near.Count = 0;
            w.ForEachNear(near.Box, [&](uint32_t other) {
                if (near.Count < Neighbourhood::kMax) near.Ids[near.Count] = other;
                ++near.Count;
            });
        }
        // The order found does not matter: what the sweep touched is sorted below.
        if (near.Count > Neighbourhood::kMax) {
            w.ForEachNear(swept, test);
        } else {
            for (uint32_t k = 0; k < near.Count; ++k)
                if (w.Boxes[near.Ids[k]].Overlaps(swept)) test(near.Ids[k]);
        }
        if (w.Scratch.empty()) continue;
        if (w.Scratch.size() > 1) std::sort(w.Scratch.begin(), w.Scratch.end(), FoundBefore);
        // New: touched along the sweep but not touching at the end of the previous step.
        for (const Found& f : w.Scratch) {
            const uint32_t gen = w.Proxies[f.Id].Generation;
            const bool known = std::any_of(before, before + beforeCount,
                                           [&](const Contact& c) { return c.Id == f.Id && c.Generation == gen; });
            if (!known) w.Events.push_back(Event{id, p.Generation, f.Id, gen});
            if (f.TouchingAtEnd) {
                w.NextContacts.push_back(Contact{f.Id, gen});
                ++p.ContactCount;
            }
        }
    }
    std::swap(w.Contacts, w.NextContacts);
    w.Deliver();
}

void PhysicsWorld::Impl::Deliver() {
    Stepping = true;
    for (size_t i = 0; i < Events.size(); ++i) {
        const Event e = Events[i];
        // A hook earlier in this step may have switched off, destroyed or replaced either side.
        const Proxy& tp = Proxies[e.Trigger];
        if (tp.Generation != e.TriggerGeneration || !tp.Active || tp.Object->IsDestroyed()) continue;
        const Proxy& op = Proxies[e.Other];
        if (op.Generation != e.OtherGeneration || !op.Active || op.Object->IsDestroyed()) continue;
        GameObject& go = *tp.Object;
        Collider& other = *op.Owner;
        const auto& components = go.GetComponents();
        const size_t n = components.size();
        for (size_t k = 0; k < n && k < components.size(); ++k) {
            Component* c = components[k].get();
            if (c->IsActiveAndEnabled()) c->OnTriggerEnter(other);
        }
    }
    Events.clear();
    Stepping = false;
}

Transform& RaycastHit::GetTransform() const {
    assert(Collider && "a hit has a collider");
    return Collider->GetTransform();
}

}  // namespace engine
