/*
 * Keeps the registered icons in one list and gives each a shape value by its position: the first
 * gets FirstIcon, the second FirstIcon + 1. Registering appends, lookup by shape turns the value
 * back into an index, and lookup by name scans the list, so removing or reordering entries would
 * break shapes already handed out.
 */
#include "engine/Icons.h"

#include <cassert>
#include <cctype>

namespace engine {

IconRegistry& IconRegistry::Get() {
    static IconRegistry registry;
    return registry;
}

ImageShape IconRegistry::Register(std::string_view name, IconPainter paint) {
    assert(paint && "an icon needs a painter");
    for (const Icon& icon : _icons)
        if (SameNameIgnoringCase(icon.Name, name)) {
            assert(icon.Paint == paint && "an icon name is registered twice with different painters");
            return icon.Shape;
        }
    const int value = static_cast<int>(ImageShape::FirstIcon) + static_cast<int>(_icons.size());
    assert(value <= 255 && "too many icons");
    Icon icon;
    icon.Shape = static_cast<ImageShape>(value);
    icon.Name = std::string(name);
    icon.Paint = paint;
    _icons.push_back(std::move(icon));
    return _icons.back().Shape;
}

const Icon* IconRegistry::Find(ImageShape shape) const {
    // A shape below FirstIcon gives a negative index and finds nothing.
    const int index = static_cast<int>(shape) - static_cast<int>(ImageShape::FirstIcon);
    if (index < 0 || index >= static_cast<int>(_icons.size())) return nullptr;
    return &_icons[static_cast<size_t>(index)];
}

bool IconRegistry::FindByName(std::string_view name, ImageShape& shape) const {
    for (const Icon& icon : _icons)
        if (SameNameIgnoringCase(icon.Name, name)) {
            shape = icon.Shape;
            return true;
        }
    return false;
}

bool SameNameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    // std::tolower needs a value that fits unsigned char, so a negative char is cast first.
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

}  // namespace engine
