#pragma once
// The part of the map, in the x-z plane, that bees may fly over. Nodes widen it by their own
// places as they come to life, and the level may widen it by its tiles. A bee that leaves it by
// more than its road's length meets no node any more and goes back to its pool unpaid.

#include "engine/Math.h"

namespace Bees {

class MapBounds {
public:
    // Start-up of a level empties it, so that a previous level's extent does not linger.
    void Clear() { _isEmpty = true; }
    // Widens the region so that it holds the point's x and z.
    void Encapsulate(const engine::Vector3& point);
    bool IsEmpty() const { return _isEmpty; }
    // The smallest x and z (as x and y of the result) and the largest.
    engine::Vector2 GetMin() const { return _min; }
    engine::Vector2 GetMax() const { return _max; }
    // How far the point lies outside the region in the x-z plane: 0 inside or on the edge;
    // 0 for an empty region.
    float DistanceOutside(const engine::Vector3& point) const;

private:
    bool _isEmpty = true;
    engine::Vector2 _min{0, 0};
    engine::Vector2 _max{0, 0};
};

}  // namespace Bees
