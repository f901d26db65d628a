/*
 * Keeps a rectangle whose y component holds world z.
 */
#include "flowers/MapBounds.h"

#include <algorithm>
#include <cmath>

namespace Bees {

void MapBounds::Encapsulate(const engine::Vector3& point) {
    const engine::Vector2 p(point.x, point.z);
    if (_isEmpty) {
        _min = _max = p;
        _isEmpty = false;
        return;
    }
    _min = glm::min(_min, p);
    _max = glm::max(_max, p);
}

float MapBounds::DistanceOutside(const engine::Vector3& point) const {
    if (_isEmpty) return 0.f;
    // At most one difference per axis is positive: 3 past the x edge and 4 past the z edge give 5.
    const float dx = std::max({_min.x - point.x, 0.f, point.x - _max.x});
    const float dz = std::max({_min.y - point.z, 0.f, point.z - _max.y});
    return std::sqrt(dx * dx + dz * dz);
}

}  // namespace Bees
