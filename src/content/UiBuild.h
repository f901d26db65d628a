#pragma once
// Small builders for the interface the content layer lays out: each makes an object with a
// UiRect under a parent and returns what it made.

#include <string>

#include "engine/Math.h"
#include "engine/Scene.h"
#include "engine/Ui.h"

namespace content {

struct RectSpec {
    engine::Vector2 AnchorMin{0.5f, 0.5f};
    engine::Vector2 AnchorMax{0.5f, 0.5f};
    engine::Vector2 Pivot{0.5f, 0.5f};
    engine::Vector2 Size{100.f, 100.f};
    engine::Vector2 Position{0.f, 0.f};
};

// A rectangle at a point of its parent: anchors meet at `anchor`, pivot at the same place.
RectSpec At(engine::Vector2 anchor, engine::Vector2 size, engine::Vector2 position = {0.f, 0.f});
// A rectangle stretched over its whole parent.
RectSpec Fill();

engine::GameObject* UiObject(engine::Scene& scene, const std::string& name, engine::Transform* parent,
                             const RectSpec& rect);
engine::Text* UiText(engine::Scene& scene, const std::string& name, engine::Transform* parent, const RectSpec& rect,
                     const std::string& text, float fontSize, engine::Color color, bool bold = false,
                     engine::TextAlignment alignment = engine::TextAlignment::Center);
engine::Image* UiImage(engine::Scene& scene, const std::string& name, engine::Transform* parent,
                       const RectSpec& rect, engine::ImageShape shape, engine::Color color, float radius = 0.f);
engine::ProceduralImage* UiPanel(engine::Scene& scene, const std::string& name, engine::Transform* parent,
                                 const RectSpec& rect, engine::Color color, float radius);
// A rounded button with its background as the target graphic.
engine::Button* UiButton(engine::Scene& scene, const std::string& name, engine::Transform* parent,
                         const RectSpec& rect, engine::Color color, float radius);

}  // namespace content
