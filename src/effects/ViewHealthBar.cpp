/*
 * A small state machine driven by Update: colorUp raises the alphas, decrease lowers the fill and
 * then waits, colorDown lowers the alphas and disables the component. SetTarget enters it from any
 * phase by going back to colorUp, so a new hit on a fading bar brings it into view again before
 * the fill moves.
 */
#include "effects/ViewHealthBar.h"

#include "engine/Engine.h"
#include "engine/Ui.h"

namespace Extension {

void ViewHealthBar::ListRequired(engine::RequiredRefs& refs) const { refs.Need("_image", _image); }

void ViewHealthBar::Awake() {
    m_viewHealthBar = GetGameObject().GetComponent<ViewHealthBar>();
    // Hidden means both disabled and at zero alpha; SetTarget enables the component again.
    m_viewHealthBar->SetEnabled(false);
    _image->SetFillAmount(1.f);
    _currentMode = TypeMode::colorUp;
    for (engine::Graphic* image : _allImages) {
        engine::Color c = image->GetColor();
        c.a = 0.f;
        image->SetColor(c);
    }
}

void ViewHealthBar::SetTarget(float target) {
    _targetCount = target;
    // Covers a hit that arrives before Awake has looked the component up.
    if (!m_viewHealthBar) m_viewHealthBar = GetGameObject().GetComponent<ViewHealthBar>();
    _currentMode = TypeMode::colorUp;
    m_viewHealthBar->SetEnabled(true);
}

void ViewHealthBar::Update() {
    switch (_currentMode) {
        case TypeMode::colorUp: SwapColorUp(); break;
        case TypeMode::decrease: DecreaseFill(); break;
        case TypeMode::colorDown: SwapColorDown(); break;
    }
}

void ViewHealthBar::OnDisable() { engine::Engine::Current().Routines().StopAll(*this); }

void ViewHealthBar::AddAlpha(float delta) {
    for (engine::Graphic* image : _allImages) {
        engine::Color c = image->GetColor();
        c.a += delta;
        image->SetColor(c);
    }
}

// Alphas are not clamped on the way up: the fade-out starts from wherever they got to.
void ViewHealthBar::SwapColorUp() {
    AddAlpha(_speedColor * engine::Engine::Current().GetTime().DeltaTime);
    // The slowest graphic decides: at 2 alpha per second a fade from zero takes half a second, and
    // the fill does not move until all have reached 1.
    for (engine::Graphic* image : _allImages)
        if (image->GetColor().a < 1.f) return;
    _currentMode = TypeMode::decrease;
}

void ViewHealthBar::DecreaseFill() {
    // A hit from 100 to 70 points aims at 0.7, which takes 0.6 s at the default speed. After a
    // heal the fill is already below its aim, so it skips the draining and jumps up.
    if (_image->GetFillAmount() > _targetCount / _totalHP)
        _image->SetFillAmount(_image->GetFillAmount() - _speedDecrease * engine::Engine::Current().GetTime().DeltaTime);
    else
        DisableFill();
}

// Runs in every frame of the linger, each time starting one more wait; the first to end fades
// the bar out.
void ViewHealthBar::DisableFill() {
    // Sets the exact share, since the last step of the drain may have gone below it.
    _image->SetFillAmount(_targetCount / _totalHP);
    engine::Engine::Current().Routines().Start(*this, WaitForColorDown());
}

engine::Routine ViewHealthBar::WaitForColorDown() {
    co_await engine::WaitSeconds{_timerForColorDown};
    _currentMode = TypeMode::colorDown;
}

void ViewHealthBar::SwapColorDown() {
    AddAlpha(-_speedColor * engine::Engine::Current().GetTime().DeltaTime);
    // Graphics that went further above 1 on the way up take longer to reach zero, and the bar
    // waits for the last of them.
    for (engine::Graphic* image : _allImages)
        if (image->GetColor().a > 0.f) return;
    // The others have gone below zero meanwhile; without this reset the next fade-in would start
    // late and uneven.
    for (engine::Graphic* image : _allImages) {
        engine::Color c = image->GetColor();
        c.a = 0.f;
        image->SetColor(c);
    }
    // Disabling runs OnDisable, which drops the waits still pending.
    m_viewHealthBar->SetEnabled(false);
}

}  // namespace Extension
