/*
 * Builds interface objects in layers: UiObject makes the object and lays out its UiRect, and the
 * text, image and panel builders add one graphic to it and style it. UiButton goes one step
 * further and puts a button on a panel's own object. Rectangles come from At, Fill or a RectSpec
 * written by hand.
 */
#include "content/UiBuild.h"

namespace content {

RectSpec At(engine::Vector2 anchor, engine::Vector2 size, engine::Vector2 position) {
    // The pivot follows the anchor, so At({1, 1}, ...) places the rectangle by its {1, 1} corner.
    // To anchor at a corner but place by the centre, write the RectSpec out.
    return RectSpec{anchor, anchor, anchor, size, position};
}

// The size is set to zero because the anchors already span the parent; RectSpec's default is 100
// by 100.
RectSpec Fill() { return RectSpec{{0.f, 0.f}, {1.f, 1.f}, {0.5f, 0.5f}, {0.f, 0.f}, {0.f, 0.f}}; }

engine::GameObject* UiObject(engine::Scene& scene, const std::string& name, engine::Transform* parent,
                             const RectSpec& rect) {
    engine::GameObject* go = scene.CreateObject(name, parent);
    go->AddComponent<engine::UiRect>()->SetLayout(rect.AnchorMin, rect.AnchorMax, rect.Pivot, rect.Size,
                                                  rect.Position);
    return go;
}

engine::Text* UiText(engine::Scene& scene, const std::string& name, engine::Transform* parent, const RectSpec& rect,
                     const std::string& text, float fontSize, engine::Color color, bool bold,
                     engine::TextAlignment alignment) {
    engine::Text* t = UiObject(scene, name, parent, rect)->AddComponent<engine::Text>();
    t->SetText(text);
    t->SetFontSize(fontSize);
    t->SetColor(color);
    t->SetBold(bold);
    t->SetAlignment(alignment);
    // Labels take no pointer hits, so one lying over a button does not block it.
    t->SetRaycastTarget(false);
    return t;
}

engine::Image* UiImage(engine::Scene& scene, const std::string& name, engine::Transform* parent,
                       const RectSpec& rect, engine::ImageShape shape, engine::Color color, float radius) {
    engine::Image* image = UiObject(scene, name, parent, rect)->AddComponent<engine::Image>();
    image->SetShape(shape);
    image->SetColor(color);
    image->SetRadius(radius);
    image->SetRaycastTarget(false);
    return image;
}

engine::ProceduralImage* UiPanel(engine::Scene& scene, const std::string& name, engine::Transform* parent,
                                 const RectSpec& rect, engine::Color color, float radius) {
    engine::ProceduralImage* panel = UiObject(scene, name, parent, rect)->AddComponent<engine::ProceduralImage>();
    panel->SetColor(color);
    panel->SetRadius(radius);
    return panel;
}

engine::Button* UiButton(engine::Scene& scene, const std::string& name, engine::Transform* parent,
                         const RectSpec& rect, engine::Color color, float radius) {
    engine::ProceduralImage* back = UiPanel(scene, name, parent, rect, color, radius);
    engine::Button* button = back->GetGameObject().AddComponent<engine::Button>();
    // The panel keeps its raycast setting, unlike text and images, since it is the surface the
    // button reacts through.
    button->SetTargetGraphic(back);
    return button;
}

}  // namespace content
