/*
 * Keeps each material's texture offsets as name and value pairs searched in order; a property
 * never set reads as (0, 0), and setting one again replaces it.
 */
#include "engine/Render.h"

namespace engine {

Vector2 Material::GetTextureOffset(const std::string& property) const {
    for (const auto& [name, offset] : _offsets)
        if (name == property) return offset;
    return Vector2(0, 0);
}

void Material::SetTextureOffset(const std::string& property, const Vector2& offset) {
    for (auto& [name, value] : _offsets)
        if (name == property) {
            value = offset;
            return;
        }
    _offsets.emplace_back(property, offset);
}

}  // namespace engine
