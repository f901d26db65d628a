#pragma once
// The interface's palette: honey and leaf on a soft dark panel, ink on cream.

#include "engine/Math.h"

namespace content::palette {

inline constexpr engine::Color Panel{0.12f, 0.10f, 0.06f, 0.72f};
inline constexpr engine::Color Honey{1.00f, 0.76f, 0.18f, 1.f};
inline constexpr engine::Color Leaf{0.36f, 0.72f, 0.30f, 1.f};
inline constexpr engine::Color White{1.f, 1.f, 1.f, 1.f};
inline constexpr engine::Color Ink{0.20f, 0.14f, 0.06f, 1.f};
inline constexpr engine::Color Cream{1.f, 0.96f, 0.86f, 1.f};
inline constexpr engine::Color Rust{0.78f, 0.30f, 0.20f, 1.f};

}  // namespace content::palette
