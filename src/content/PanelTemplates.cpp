/*
 * Builds three pieces of interface under a canvas: a flower panel, a price tag and an exit prompt.
 * Each builder creates the object tree first, then adds the controlling component to the root and
 * hands it pointers to the parts, and connects button clicks once that component exists. The panel
 * and the tag hang from a small root that follows a screen point, with the visible body as its
 * child; a helper component shifts that body to keep it on the screen. The prompt fills the canvas
 * and needs no such helper.
 */
#include "content/PanelTemplates.h"

#include <algorithm>

#include "content/Palette.h"
#include "content/UiBuild.h"
#include "engine/Callback.h"
#include "engine/Ui.h"
#include "frame/ExitUI.h"
#include "panels/FlowerSettingsView.h"
#include "panels/PriceConnect.h"

namespace content {

using engine::Color;
using engine::Vector2;

namespace {

// A rectangle at a point of its parent with the pivot in its middle.
RectSpec Centered(Vector2 anchor, Vector2 size, Vector2 position = {0.f, 0.f}) {
    // Both anchors are the same point, so the size is absolute and the position is the offset of
    // the rectangle's middle. Anchor {0.5, 1} with position {0, -48} puts the middle 48 units
    // below the parent's top edge.
    return RectSpec{anchor, anchor, {0.5f, 0.5f}, size, position};
}

// A point-sized root that the component moves to a screen point; its body sits above it, so a
// finger on the node does not hide it.
engine::GameObject* ScreenPointRoot(engine::Scene& scene, const char* name, engine::Transform* canvas) {
    return UiObject(scene, name, canvas, At({0.f, 0.f}, {1.f, 1.f}));
}

// Slides a panel's body back inside the screen when its node's screen point would put part of it
// past an edge (a node near the top of a landscape screen). It moves the body, not the root that
// the panel's own component places, and looks again only when the root or the screen moves.
class KeepOnScreen : public engine::Component {
public:
    engine::UiRect* _body = nullptr;
    engine::Canvas* _canvas = nullptr;
    Vector2 _home{0.f};  // the body's own anchored position
    static constexpr float Margin = 12.f;

    // LateUpdate uses both pointers without a null check, so both are listed as required.
    void ListRequired(engine::RequiredRefs& refs) const override {
        refs.Need("_body", _body);
        refs.Need("_canvas", _canvas);
    }
    // Runs in LateUpdate so that a root moved during the same frame's Update is already in its new
    // place.
    void LateUpdate() override {
        const engine::Vector3 at = GetTransform().GetPosition();
        const Vector2 room = _canvas->GetLocalRect().Size();
        // Only the root's position and the canvas size are compared. A change to `_home` or to the
        // body's size alone does not cause a new placement.
        if (at == _lastAt && room == _lastRoom) return;
        _lastAt = at;
        _lastRoom = room;
        // In canvas units: the root's point, and the body's full size whatever its scale tween.
        const float scale = _canvas->GetScaleFactor();
        // The root's position is in pixels and `_home` in canvas units, hence the division. At a
        // scale factor of 2, a root at y = 1800 with a home of 215 gives a centre of 900 + 215 =
        // 1115.
        const Vector2 centre = Vector2(at.x, at.y) / scale + _home;
        const Vector2 half = _body->GetSize() * 0.5f;
        Vector2 shift(0.f);
        for (int axis = 0; axis < 2; ++axis) {
            // The range allowed for the body's centre. A body 270 high in a room of 1080 may have
            // its centre between 147 and 933, so a centre of 1115 is shifted by -182. If the body
            // and its margins do not fit, lo exceeds hi, which std::clamp does not allow, and the
            // body is centred instead.
            const float lo = Margin + half[axis], hi = room[axis] - Margin - half[axis];
            if (lo > hi)
                shift[axis] = room[axis] * 0.5f - centre[axis];
            else
                shift[axis] = std::clamp(centre[axis], lo, hi) - centre[axis];
        }
        // The shift is added to `_home`, not to the current position, so shifts do not pile up
        // from one placement to the next and the body returns home once there is room.
        _body->SetAnchoredPosition(_home + shift);
    }

private:
    // No canvas has a size of -1, so the first LateUpdate does not return early and places the
    // body.
    engine::Vector3 _lastAt{-1.f};
    Vector2 _lastRoom{-1.f};
};

// `canvas` must be the transform of the object that holds the Canvas itself, since the component
// is looked up there. `home` must equal the position the body was built with, or the body would
// jump on the first placement.
void KeepBodyOnScreen(engine::GameObject* root, engine::UiRect* body, engine::Transform* canvas, Vector2 home) {
    auto* keep = root->AddComponent<KeepOnScreen>();
    keep->_body = body;
    keep->_canvas = canvas->GetGameObject().GetComponent<engine::Canvas>();
    keep->_home = home;
}

}  // namespace

FlowerSettingsView* BuildFlowerPanel(engine::Scene& scene, engine::Transform* canvas, const PanelAssets& assets,
                                     const PanelTuning& tuning) {
    engine::GameObject* root = ScreenPointRoot(scene, "FlowerSettingsView", canvas);
    // The card's middle is 215 above the node and its half height is 135, so its lower edge clears
    // the node by 80 units. The stem below reaches down to 53.
    engine::ProceduralImage* card = UiPanel(scene, "Model", &root->GetTransform(),
                                            Centered({0.5f, 0.5f}, {380.f, 270.f}, {0.f, 215.f}), palette::Cream, 36.f);
    engine::Transform* body = &card->GetTransform();
    // A small stem toward the node.
    UiImage(scene, "Stem", body, Centered({0.5f, 0.f}, {34.f, 34.f}, {0.f, -10.f}), engine::ImageShape::Circle,
            palette::Cream);

    engine::Text* name = UiText(scene, "Name", body, Centered({0.5f, 1.f}, {300.f, 60.f}, {0.f, -48.f}), "Flower",
                                46.f, palette::Ink, true);
    UiImage(scene, "LevelIcon", body, Centered({0.5f, 1.f}, {46.f, 46.f}, {-70.f, -112.f}), engine::ImageShape::Hexagon,
            palette::Honey);
    engine::Text* lvl = UiText(scene, "Level", body, Centered({0.5f, 1.f}, {160.f, 56.f}, {30.f, -112.f}), "1/8",
                               42.f, palette::Ink, true, engine::TextAlignment::Left);

    engine::Button* upgrade =
        UiButton(scene, "Upgrade", body, Centered({0.5f, 0.f}, {310.f, 96.f}, {0.f, 66.f}), palette::Leaf, 32.f);
    engine::Transform* b = &upgrade->GetTransform();
    // The price and maximum groups both fill the button, one over the other, and the view receives
    // both objects. The price text is a child of the button rather than of PriceInfo, so hiding
    // that group does not hide the number.
    engine::GameObject* priceInfo = UiObject(scene, "PriceInfo", b, Fill());
    UiText(scene, "Up", &priceInfo->GetTransform(), Centered({0.f, 0.5f}, {60.f, 60.f}, {46.f, 0.f}), "+1", 36.f,
           palette::White, true);
    UiImage(scene, "Coin", &priceInfo->GetTransform(), Centered({0.f, 0.5f}, {48.f, 48.f}, {100.f, 0.f}),
            engine::ImageShape::Coin, palette::Honey);
    engine::GameObject* maxInfo = UiObject(scene, "MaxInfo", b, Fill());
    UiImage(scene, "Star", &maxInfo->GetTransform(), Centered({0.f, 0.5f}, {52.f, 52.f}, {70.f, 0.f}),
            engine::ImageShape::Hexagon, palette::Honey);
    engine::Text* price = UiText(scene, "Price", b, Centered({0.5f, 0.5f}, {170.f, 80.f}, {50.f, 0.f}), "0", 44.f,
                                 palette::White, true, engine::TextAlignment::Left);

    auto* view = root->AddComponent<FlowerSettingsView>();
    // The asset pointers are copied as they are, and their defaults in PanelAssets are null, so
    // the caller has to fill them in.
    view->_tutorData = assets.TutorData;
    view->_uiData = assets.UiData;
    view->_coinData = assets.CoinData;
    view->_lvl = lvl;
    view->_name = name;
    view->_priceUpgrade = price;
    // The view gets the card, not the root, as its model. The stem, texts and buttons are all
    // below the card and follow its scale and visibility.
    view->_model = body;
    view->_speedTime = tuning.FlowerPanelSpeedTime;
    view->_upgrade = upgrade;
    view->_maxInfo = maxInfo;
    view->_priceInfo = priceInfo;

    // A close control beside the one button, so a player can look without buying.
    engine::Button* close =
        UiButton(scene, "Close", body, Centered({1.f, 1.f}, {64.f, 64.f}, {-40.f, -40.f}), palette::Panel, 32.f);
    UiImage(scene, "Cross", &close->GetTransform(), Centered({0.5f, 0.5f}, {30.f, 30.f}), engine::ImageShape::Cross,
            palette::White);
    // The callback is bound to this view, so it can only be made after AddComponent has returned
    // it.
    close->OnClick().AddPersistentListener(engine::Callback::Of<&FlowerSettingsView::Hide>(view));
    // Repeats the position given to the card above; change the two together.
    KeepBodyOnScreen(root, card->GetRect(), canvas, {0.f, 215.f});
    return view;
}

PriceConnect* BuildPriceTag(engine::Scene& scene, engine::Transform* canvas, const PanelAssets& assets,
                            const PanelTuning& tuning) {
    engine::GameObject* root = ScreenPointRoot(scene, "PriceConnect", canvas);
    engine::GameObject* model =
        UiObject(scene, "Model", &root->GetTransform(), Centered({0.5f, 0.5f}, {200.f, 76.f}, {0.f, 110.f}));
    engine::Transform* body = &model->GetTransform();
    // Affordable: a leaf pill with a coin. Not affordable: a rust pill with a lock.
    engine::ProceduralImage* truePrice = UiPanel(scene, "TruePrice", body, Fill(), palette::Leaf, 38.f);
    // The pills take no touches, so the tag does not block what lies beneath it.
    truePrice->SetRaycastTarget(false);
    UiImage(scene, "Coin", &truePrice->GetTransform(), Centered({0.f, 0.5f}, {46.f, 46.f}, {40.f, 0.f}),
            engine::ImageShape::Coin, palette::Honey);
    engine::ProceduralImage* falsePrice = UiPanel(scene, "FalsePrice", body, Fill(), palette::Rust, 38.f);
    falsePrice->SetRaycastTarget(false);
    UiImage(scene, "Lock", &falsePrice->GetTransform(), Centered({0.f, 0.5f}, {42.f, 42.f}, {40.f, 0.f}),
            engine::ImageShape::LockClosed, palette::White);
    // The text belongs to the body and to neither pill, so one number serves both looks.
    engine::Text* price = UiText(scene, "Price", body, Centered({0.5f, 0.5f}, {120.f, 64.f}, {26.f, 0.f}), "", 40.f,
                                 palette::White, true, engine::TextAlignment::Left);

    auto* tag = root->AddComponent<PriceConnect>();
    tag->_coinData = assets.CoinData;
    tag->_uiData = assets.UiData;
    tag->_price = price;
    // Whole objects are handed over, so switching a pill off takes its coin or lock with it.
    tag->_truePrice = &truePrice->GetGameObject();
    tag->_falsePrice = &falsePrice->GetGameObject();
    tag->_model = body;
    tag->_speedTime = tuning.PriceTagSpeedTime;
    KeepBodyOnScreen(root, model->GetComponent<engine::UiRect>(), canvas, {0.f, 110.f});
    return tag;
}

// The component sits on the root and the visible part is the child Main, so hiding Main leaves the
// object that carries ExitUI active.
ExitUI* BuildExitPrompt(engine::Scene& scene, engine::Transform* canvas) {
    engine::GameObject* root = UiObject(scene, "ExitUI", canvas, Fill());
    engine::GameObject* main = UiObject(scene, "Main", &root->GetTransform(), Fill());
    // The shade catches every touch while the prompt is open.
    UiPanel(scene, "Shade", &main->GetTransform(), Fill(), Color{0.f, 0.f, 0.f, 0.5f}, 0.f);
    engine::ProceduralImage* box = UiPanel(scene, "Box", &main->GetTransform(), Centered({0.5f, 0.5f}, {540.f, 380.f}),
                                           palette::Cream, 40.f);
    engine::Transform* boxT = &box->GetTransform();
    UiText(scene, "Title", boxT, Centered({0.5f, 1.f}, {480.f, 80.f}, {0.f, -70.f}), "Leave Hexhive?", 52.f,
           palette::Ink, true);
    UiText(scene, "Note", boxT, Centered({0.5f, 1.f}, {480.f, 60.f}, {0.f, -140.f}), "Your hive is saved.", 34.f,
           palette::Ink);
    // Two buttons 230 wide at -127 and +127 leave a gap of 24 between them and 28 to each side of
    // the 540 wide box.
    engine::Button* cont =
        UiButton(scene, "Continue", boxT, Centered({0.5f, 0.f}, {230.f, 100.f}, {-127.f, 85.f}), palette::Leaf, 32.f);
    UiText(scene, "Label", &cont->GetTransform(), Centered({0.5f, 0.5f}, {220.f, 80.f}), "Continue", 40.f,
           palette::White, true);
    engine::Button* exit =
        UiButton(scene, "Exit", boxT, Centered({0.5f, 0.f}, {230.f, 100.f}, {127.f, 85.f}), palette::Rust, 32.f);
    UiText(scene, "Label", &exit->GetTransform(), Centered({0.5f, 0.5f}, {220.f, 80.f}), "Exit", 40.f,
           palette::White, true);

    auto* prompt = root->AddComponent<ExitUI>();
    prompt->_main = main;
    cont->OnClick().AddPersistentListener(engine::Callback::Of<&ExitUI::Continue>(prompt));
    exit->OnClick().AddPersistentListener(engine::Callback::Of<&ExitUI::Exit>(prompt));
    return prompt;
}

}  // namespace content
