#pragma once
// Icons a game paints in code for its interface. The game registers each one at start, before
// the first window opens; the window's renderer paints every registered icon into its interface
// atlas when it starts (at every start: the atlas's glyph cache holds no icons). An image shows
// one by its shape (`Image::SetShape`) or by its name as a sprite (`Image::SetSprite`, matched
// without regard to case). Main thread only.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Ui.h"

namespace engine {

// Paints one icon into a square cell of `size` x `size` RGBA pixels, straight alpha, row 0 at the
// top, `stride` bytes from one row to the next. The cell starts transparent.
using IconPainter = void (*)(std::uint8_t* rgba, int stride, int size);

struct Icon {
    ImageShape Shape = ImageShape::Rectangle;
    std::string Name;
    IconPainter Paint = nullptr;
};

class IconRegistry {
public:
    // The program's icons.
    static IconRegistry& Get();

    // The shape that draws the icon. Registering a name again returns the shape it already has
    // (it must come with the same painter).
    ImageShape Register(std::string_view name, IconPainter paint);

    // In the order they were registered.
    const std::vector<Icon>& GetAll() const { return _icons; }
    // The icon of a shape, or none for the shapes the renderer draws itself.
    const Icon* Find(ImageShape shape) const;
    // The shape of the icon with this name, matched without regard to case.
    bool FindByName(std::string_view name, ImageShape& shape) const;

private:
    std::vector<Icon> _icons;
};

// Whether two names are the same without regard to (ASCII) case.
bool SameNameIgnoringCase(std::string_view a, std::string_view b);

}  // namespace engine
