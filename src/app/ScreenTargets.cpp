/*
 * Turns a script target into a screen point at the moment of the call. A tile is computed from its
 * coordinates and projected through the main camera, while labels and buttons are looked up among
 * the live objects and measured by their rectangles. Both routes end in OnScreen, so a point
 * outside the window comes back as nothing.
 */
#include "app/ScreenTargets.h"

#include <cmath>
#include <vector>

#include "content/GameContent.h"
#include "content/HexTemplates.h"
#include "engine/Application.h"
#include "engine/Camera.h"
#include "engine/Engine.h"
#include "engine/Ui.h"
#include "hexmap/Hex.h"

namespace {

std::optional<engine::Vector2> OnScreen(engine::Engine& engine, engine::Vector2 p) {
    const engine::Application& app = engine.App();
    // The far edges are excluded: a width of 1280 accepts x from 0 up to, but not including, 1280.
    if (p.x < 0 || p.y < 0 || p.x >= static_cast<float>(app.GetScreenWidth()) ||
        p.y >= static_cast<float>(app.GetScreenHeight()))
        return std::nullopt;
    return p;
}

std::optional<engine::Vector2> Project(engine::Engine& engine, const engine::Vector3& world) {
    engine::Camera* camera = engine.GetMainCamera();
    if (!camera) return std::nullopt;
    const engine::Vector3 p = camera->WorldToScreenPoint(world);
    // z is the depth before the camera; a point at or behind it has no usable place on the screen.
    if (p.z <= 0) return std::nullopt;
    return OnScreen(engine, engine::Vector2(p.x, p.y));
}

std::optional<engine::Vector2> ButtonCentre(engine::Button& button, engine::Engine& engine) {
    engine::UiRect* rect = button.GetGameObject().GetComponent<engine::UiRect>();
    if (!rect) return std::nullopt;
    const engine::RectArea area = rect->GetScreenRect();
    // A rectangle without area offers nothing to touch.
    if (area.Size().x <= 0 || area.Size().y <= 0) return std::nullopt;
    return OnScreen(engine, area.Center());
}

}  // namespace

Hex::Hex* FindTile(content::GameContent& game, int q, int r) {
    engine::GameObject* level = game.Assets().LevelsData.GetBuiltLevel();
    engine::Transform* map = level ? content::FindMapRoot(*level) : nullptr;
    if (!map) return nullptr;
    const engine::Vector3 at = content::AxialToWorld({q, r});
    for (int i = 0; i < map->GetChildCount(); ++i) {
        engine::Transform* tile = map->GetChild(i);
        const engine::Vector3 p = tile->GetPosition();
        // Positions are floats, hence the tolerance. Height is left out, so a raised or lowered
        // tile still matches. The first child at the spot settles the search.
        if (std::abs(p.x - at.x) < 0.01f && std::abs(p.z - at.z) < 0.01f)
            return tile->GetGameObject().GetComponent<Hex::Hex>();
    }
    return nullptr;
}

std::optional<engine::Vector2> ResolveScreenTarget(content::GameContent& game, engine::Engine& engine,
                                                   const engine::InputScriptTarget& target) {
    switch (static_cast<ScreenTarget>(target.Kind)) {
        case ScreenTarget::Tile: return Project(engine, content::AxialToWorld({target.Q, target.R}));
        case ScreenTarget::Label: {
            Hex::Hex* hex = FindTile(game, target.Q, target.R);
            // A tile's label counts only while its canvas and all the canvas's parents are active.
            if (!hex || !hex->_canvas || !hex->_canvas->IsActiveInHierarchy()) return std::nullopt;
            engine::Button* button = hex->_canvas->GetComponentInChildren<engine::Button>();
            return button ? ButtonCentre(*button, engine) : std::nullopt;
        }
        case ScreenTarget::Button: {
            // The first running button of that name, in the interface's order.
            engine::GameObject* canvas = game.Parts().MainCanvas;
            if (!canvas) return std::nullopt;
            // Kept between calls (main thread only): looking a button up allocates nothing.
            static std::vector<engine::Button*> buttons;
            buttons.clear();
            canvas->GetComponentsInChildren(buttons);
            // With duplicate names the first enabled button decides: if its centre is off the
            // screen the answer is nothing, and later ones are not tried.
            for (engine::Button* b : buttons)
                if (b->IsActiveAndEnabled() && b->GetGameObject().GetName() == target.Name)
                    return ButtonCentre(*b, engine);
            return std::nullopt;
        }
    }
    // Kind is a plain number in the target, so a value outside the enum ends up here.
    return std::nullopt;
}
