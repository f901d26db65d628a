#pragma once
// Places the interface's fixed controls by the screen's shape: in portrait (phones and tablets)
// the wallet sits at the top and the two upgrade cards side by side at the bottom; in landscape
// the wallet moves to the top-left corner and the cards to the bottom corners, so the map's
// middle stays clear and the menu's title and PLAY button keep apart, and the camera narrows its
// view so that the map (and the price labels on it) keeps the size it has on the reference phone
// instead of shrinking with the shorter screen. It looks again whenever the screen's size changes
// (a resized window), and nothing else.

#include "engine/Math.h"
#include "engine/Scene.h"
#include "engine/Ui.h"

namespace engine {
class Camera;
}

namespace content {

class ScreenLayout : public engine::Component {
  public:
    engine::Canvas* _canvas = nullptr;
    engine::UiRect* _wallet = nullptr;
    engine::UiRect* _incomeCard = nullptr;
    engine::UiRect* _speedCard = nullptr;
    engine::UiRect* _title = nullptr;
    engine::UiRect* _play = nullptr;
    engine::Camera* _camera = nullptr;
    float _fieldOfView = 60.f;  // the camera's vertical view on a portrait screen, degrees

    // Whether a canvas of this size (in canvas units) gets the landscape arrangement.
    static bool IsLandscape(engine::Vector2 canvasSize) { return canvasSize.x > canvasSize.y; }

    void ListRequired(engine::RequiredRefs& refs) const override;
    void OnEnable() override { Apply(); }
    void Update() override;
    // Lays the controls out for the canvas's current size.
    void Apply();

  private:
    engine::Vector2 _laidOutFor{-1.f, -1.f};
};

}  // namespace content
