// The interface components on a headless engine. In this file, in order:
// - the fixture: one screen-space canvas of 720 x 1280 and the scene's event system
// - layout: anchors, pivot, size, parents and the reference resolution
// - hit tests: what the pointer is over, in screen and world space, and in which order
// - clicks: press and release, taps within a frame, the topmost button, disabled buttons, removed
//   listeners, and listeners that rewire or destroy their own button
// - what the renderer reads: the draw items

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Application.h"
#include "engine/Camera.h"
#include "engine/Engine.h"
#include "engine/EventSystem.h"
#include "engine/Input.h"
#include "engine/Ui.h"

using namespace engine;

namespace {

// Absolute tolerance in pixels. Near 1280 neighbouring floats lie about 1.2e-4 apart, so 1e-3
// absorbs a few rounding steps and is still far below one pixel.
constexpr float Tol = 1e-3f;

// Compares the four edges one by one with non-fatal checks, so a single run reports each edge that
// is off, and the label names the table row it came from.
void ExpectRect(const RectArea& actual, const RectArea& expected, const std::string& label) {
    EXPECT_NEAR(actual.Min.x, expected.Min.x, Tol) << label;
    EXPECT_NEAR(actual.Min.y, expected.Min.y, Tol) << label;
    EXPECT_NEAR(actual.Max.x, expected.Max.x, Tol) << label;
    EXPECT_NEAR(actual.Max.y, expected.Max.y, Tol) << label;
}

// A listener that counts its calls. Counters that share one Log also record the order in which
// they ran, which a count alone cannot show. It is filled as an aggregate, as in {0, &log,
// "content"}, so the field order matters.
struct Counter {
    int Count = 0;
    std::vector<std::string>* Log = nullptr;
    std::string Name;
    void Hit() {
        ++Count;
        if (Log) Log->push_back(Name);
    }
};

// A headless engine with one screen-space canvas (720 x 1280 pixels, one pixel per unit) and the
// scene's event system.
class UiTest : public ::testing::Test {
protected:
    // The engine is made current and given its screen size before the canvas exists, since tests
    // reach it through Engine::Current() and the expected rectangles assume 720 x 1280. The object
    // pointers start as null and are filled in the body, once the engine is built.
    UiTest() : _engine(Options()) {
        _engine.MakeCurrent();
        _engine.App().SetScreenSize(720, 1280);
        _engine.GetInput().SetDesktopConvenience(false);
        CanvasObject = Scene().CreateObject("canvas");
        MainCanvas = CanvasObject->AddComponent<Canvas>();
        Events = Scene().CreateObject("events")->AddComponent<EventSystem>();
    }

    // Static because the constructor calls it in its initialiser list, before the engine exists.
    static EngineOptions Options() {
        EngineOptions o;
        o.ThreadedJobs = false;
        o.TouchFromMouse = false;
        return o;
    }

    engine::Scene& Scene() { return _engine.GetScene(); }
    Input& In() { return _engine.GetInput(); }
    // Runs one frame of 1/60 s. Events pushed between two calls are handled together in the next
    // frame, which the single-frame tap tests depend on.
    void Step() { _engine.StepFrame(1.0 / 60.0); }

    // The general builder: the object is created under its parent first and then given all five
    // layout values in one call. The other box helpers end up here.
    GameObject* Element(Transform* parent, Vector2 anchorMin, Vector2 anchorMax, Vector2 pivot, Vector2 sizeDelta,
                        Vector2 anchored, const std::string& name = "element") {
        GameObject* go = Scene().CreateObject(name, parent);
        go->AddComponent<UiRect>()->SetLayout(anchorMin, anchorMax, pivot, sizeDelta, anchored);
        return go;
    }
    // A box with its bottom-left corner at `min`, in the canvas's units.
    GameObject* Box(Transform* parent, Vector2 min, Vector2 size, const std::string& name = "box") {
        // With both anchors and the pivot at zero, the anchored position is the offset from the
        // parent's bottom-left corner and the size delta is the plain size. On the root, min {100,
        // 100} and size {200, 100} cover {100, 100} to {300, 200}.
        return Element(parent, Vector2(0.f), Vector2(0.f), Vector2(0.f), size, min, name);
    }
    // Returns the component rather than the object, because hit tests and draw items are compared
    // by graphic.
    Image* ImageBox(Transform* parent, Vector2 min, Vector2 size) {
        return Box(parent, min, size, "image")->AddComponent<Image>();
    }
    // The image gives the button an area to hit and a graphic to tint. The listener is bound to
    // the counter's address, so the counter has to outlive every click the test makes. Tests that
    // want other listeners clear this one first.
    Button* ButtonBox(Transform* parent, Vector2 min, Vector2 size, Counter& counter, const std::string& name = "button") {
        GameObject* go = Box(parent, min, size, name);
        go->AddComponent<Image>();
        Button* b = go->AddComponent<Button>();
        b->OnClick().AddListener(Callback::Of<&Counter::Hit>(&counter));
        return b;
    }
    Transform* Root() { return &CanvasObject->GetTransform(); }

    // Queues the event for finger 0 and runs a frame at once, so a press, a move and a release
    // made through these helpers fall in separate frames.
    void Press(Vector2 p) {
        In().PushEvent(InputEvent::FingerDown(0, p));
        Step();
    }
    void MoveTo(Vector2 p) {
        In().PushEvent(InputEvent::FingerMove(0, p));
        Step();
    }
    void Release(Vector2 p) {
        In().PushEvent(InputEvent::FingerUp(0, p));
        Step();
    }
    // Takes two frames. A tap that starts and ends inside one frame has to push its events by
    // hand.
    void Tap(Vector2 p) {
        Press(p);
        Release(p);
    }

    // Plain pointers to objects created in the scene; the fixture does not delete them.
    GameObject* CanvasObject = nullptr;
    Canvas* MainCanvas = nullptr;
    EventSystem* Events = nullptr;

private:
    Engine _engine;
};

// ---- layout ----

TEST_F(UiTest, UiRectAnchorsPivotAndSizeGiveTheScreenRectangle) {
    // Size is (AnchorMax - AnchorMin) * parent size + SizeDelta. The pivot lies at the point the
    // pivot fraction picks between the anchors, plus Anchored. For the stretched case the size is
    // 720 - 40 = 680 by 1280 - 40 = 1240 around (360, 640), which gives {20, 20} to {700, 1260}.
    struct Case {
        const char* Label;
        Vector2 AnchorMin, AnchorMax, Pivot, SizeDelta, Anchored;
        RectArea Expected;
    };
    // In the split-anchor row the anchors span half the width, 0.5 * 720 = 360. The pivot at x = 0
    // sits on the left anchor, 0.25 * 720 = 180, so the box runs from 180 to 540.
    const Case cases[] = {
        {"centred", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {200, 100}, {0, 0}, {{260, 590}, {460, 690}}},
        {"bottom-left corner", {0, 0}, {0, 0}, {0, 0}, {100, 50}, {10, 20}, {{10, 20}, {110, 70}}},
        {"top-right corner", {1, 1}, {1, 1}, {1, 1}, {100, 50}, {-10, -10}, {{610, 1220}, {710, 1270}}},
        {"stretched with margins", {0, 0}, {1, 1}, {0.5f, 0.5f}, {-40, -40}, {0, 0}, {{20, 20}, {700, 1260}}},
        {"bottom bar", {0, 0}, {1, 0}, {0.5f, 0}, {0, 100}, {0, 30}, {{0, 30}, {720, 130}}},
        {"split anchors, pivot on the left", {0.25f, 0.5f}, {0.75f, 0.5f}, {0, 0.5f}, {0, 100}, {0, 0},
         {{180, 590}, {540, 690}}},
    };
    // Elements of earlier rows stay on the canvas. Siblings do not shift each other, so each row
    // still gets the rectangle it would have alone.
    for (const Case& c : cases) {
        GameObject* go = Element(Root(), c.AnchorMin, c.AnchorMax, c.Pivot, c.SizeDelta, c.Anchored, c.Label);
        const UiRect* rect = go->GetComponent<UiRect>();
        ExpectRect(rect->GetScreenRect(), c.Expected, c.Label);
        EXPECT_EQ(rect->GetAnchoredPosition(), c.Anchored) << c.Label;
    }
}

TEST_F(UiTest, UiRectChildFollowsItsParentsPlacementAndScale) {
    // The panel's pivot lies 100 above the canvas centre, at (360, 740), so the panel covers {160,
    // 640} to {560, 840}. The fill is inset by 10 on each side, and the corner box hangs on the
    // panel's bottom-right corner (560, 640).
    GameObject* panel = Element(Root(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {400, 200}, {0, 100}, "panel");
    GameObject* fill = Element(&panel->GetTransform(), {0, 0}, {1, 1}, {0.5f, 0.5f}, {-20, -20}, {0, 0}, "fill");
    GameObject* corner = Element(&panel->GetTransform(), {1, 0}, {1, 0}, {1, 0}, {50, 50}, {0, 0}, "corner");
    // The components are fetched once and read again after each change without a frame in between,
    // so the rectangles must reflect the parent's current transform at the moment they are read.
    const UiRect* fillRect = fill->GetComponent<UiRect>();
    const UiRect* cornerRect = corner->GetComponent<UiRect>();
    ExpectRect(fillRect->GetScreenRect(), {{170, 650}, {550, 830}}, "fill");
    ExpectRect(cornerRect->GetScreenRect(), {{510, 640}, {560, 690}}, "corner");

    // Half scale shrinks the subtree around the panel's pivot (360, 740).
    panel->GetTransform().SetLocalScale(Vector3(0.5f));
    // The panel now covers {260, 690} to {460, 790}. The fill's 380 x 180 becomes 190 x 90 around
    // the same centre, so both its size and its margins are halved.
    ExpectRect(fillRect->GetScreenRect(), {{265, 695}, {455, 785}}, "fill at half scale");
    ExpectRect(cornerRect->GetScreenRect(), {{435, 690}, {460, 715}}, "corner at half scale");

    // A world position on a screen-space canvas is a screen point: the pivot goes there.
    panel->GetTransform().SetLocalScale(Vector3(1.f));
    // The depth of 25 has no effect on the screen rectangle. The pivot is the panel's middle, so
    // 400 x 200 around (100, 200) gives {-100, 100} to {300, 300}.
    panel->GetTransform().SetPosition(Vector3(100, 200, 25));
    ExpectRect(panel->GetComponent<UiRect>()->GetScreenRect(), {{-100, 100}, {300, 300}}, "panel moved");
    // Moving by world position must write back to the layout: the anchored position becomes the
    // offset from the anchor point, here the canvas centre (360, 640), which gives (-260, -440).
    const Vector2 anchored = panel->GetComponent<UiRect>()->GetAnchoredPosition();
    EXPECT_NEAR(anchored.x, 100 - 360, Tol);
    EXPECT_NEAR(anchored.y, 200 - 640, Tol);
    ExpectRect(cornerRect->GetScreenRect(), {{250, 100}, {300, 150}}, "corner follows the panel");
}

TEST_F(UiTest, UiRectReferenceResolutionFitsThePortraitLayoutToOtherWindows) {
    MainCanvas->SetScaleMode(CanvasScaleMode::ScaleWithScreenSize);
    MainCanvas->SetReferenceResolution({720, 1280});
    // A 200 x 100 bar hanging 50 units below the top centre.
    GameObject* bar = Element(Root(), {0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {200, 100}, {0, -50}, "bar");
    const UiRect* rect = bar->GetComponent<UiRect>();
    // Expected is in screen pixels, while the bar's own values are in canvas units. At 360 x 640
    // the scale is 0.5, so the top edge is 640 - 50 * 0.5 = 615 and the width is 200 * 0.5 = 100,
    // from 130 to 230.
    struct Case {
        int Width, Height;
        float Match;
        float Scale;
        RectArea Expected;
    };
    // Scale = 2^lerp(log2(w / 720), log2(h / 1280), match). The same canvas is resized from case
    // to case: the bar keeps its anchored position.
    const Case cases[] = {
        {720, 1280, 0.f, 1.f, {{260, 1130}, {460, 1230}}},
        {360, 640, 0.f, 0.5f, {{130, 565}, {230, 615}}},
        {1080, 1920, 0.5f, 1.5f, {{390, 1695}, {690, 1845}}},
        {1280, 720, 1.f, 0.5625f, {{583.75f, 635.625f}, {696.25f, 691.875f}}},
        {1280, 720, 0.f, 1280.f / 720.f, {{462.2222f, 453.3333f}, {817.7778f, 631.1111f}}},
    };
    // Match only matters when the window's shape differs from the reference. At 1080 x 1920 both
    // ratios are 1.5, so any match gives 1.5; at 1280 x 720 the width alone gives 1.78 and the
    // height alone 0.5625.
    for (const Case& c : cases) {
        const std::string label = std::to_string(c.Width) + "x" + std::to_string(c.Height) + " match " +
                                  std::to_string(c.Match);
        // The application's screen size is what the window reports.
        Engine::Current().App().SetScreenSize(c.Width, c.Height);
        MainCanvas->SetMatchWidthOrHeight(c.Match);
        EXPECT_NEAR(MainCanvas->GetScaleFactor(), c.Scale, 1e-5f) << label;
        ExpectRect(rect->GetScreenRect(), c.Expected, label);
        // The offset stays at -50 units at every scale; only its pixel length changes. A resize
        // must not rewrite the layout values.
        EXPECT_NEAR(rect->GetAnchoredPosition().y, -50.f, Tol) << label;
    }
}

// ---- hit tests ----

TEST_F(UiTest, PointerOverAScreenSpaceImageCountsOnlyLiveRaycastTargets) {
    // The image covers {100, 100} to {300, 200}. Its lower edges count as inside and its upper
    // edges do not, so two boxes that touch cannot both claim a point on the shared edge.
    Image* image = ImageBox(Root(), {100, 100}, {200, 100});
    EXPECT_TRUE(Events->IsPointerOverUI({150, 150}));
    EXPECT_TRUE(Events->IsPointerOverUI({100, 100}));
    EXPECT_FALSE(Events->IsPointerOverUI({300, 150})) << "the upper edges are outside";
    EXPECT_FALSE(Events->IsPointerOverUI({50, 150}));

    // The engine pointer (the mouse here) drives the no-argument test.
    In().PushEvent(InputEvent::MouseMove({150, 150}));
    Step();
    EXPECT_TRUE(Events->IsPointerOverUI());
    In().PushEvent(InputEvent::MouseMove({400, 400}));
    Step();
    EXPECT_FALSE(Events->IsPointerOverUI());

    // Each row pairs a way to take the image out of the hit test with the step that undoes it. The
    // lambdas capture nothing, so they convert to plain function pointers.
    struct Case {
        const char* Label;
        void (*Off)(Image&, GameObject& canvas);
        void (*On)(Image&, GameObject& canvas);
    };
    const Case cases[] = {
        {"raycast target off", [](Image& i, GameObject&) { i.SetRaycastTarget(false); },
         [](Image& i, GameObject&) { i.SetRaycastTarget(true); }},
        {"image disabled", [](Image& i, GameObject&) { i.SetEnabled(false); },
         [](Image& i, GameObject&) { i.SetEnabled(true); }},
        {"image object inactive", [](Image& i, GameObject&) { i.GetGameObject().SetActive(false); },
         [](Image& i, GameObject&) { i.GetGameObject().SetActive(true); }},
        {"canvas inactive", [](Image&, GameObject& c) { c.SetActive(false); },
         [](Image&, GameObject& c) { c.SetActive(true); }},
        {"canvas disabled", [](Image&, GameObject& c) { c.GetComponent<Canvas>()->SetEnabled(false); },
         [](Image&, GameObject& c) { c.GetComponent<Canvas>()->SetEnabled(true); }},
        {"scaled to nothing", [](Image& i, GameObject&) { i.GetTransform().SetLocalScale(Vector3(0.f)); },
         [](Image& i, GameObject&) { i.GetTransform().SetLocalScale(Vector3(1.f)); }},
    };
    // The hit is checked again after each undo. This proves that the switch alone caused the miss
    // and that the next row starts from a hittable image.
    for (const Case& c : cases) {
        c.Off(*image, *CanvasObject);
        EXPECT_FALSE(Events->IsPointerOverUI({150, 150})) << c.Label;
        c.On(*image, *CanvasObject);
        EXPECT_TRUE(Events->IsPointerOverUI({150, 150})) << c.Label << " restored";
    }
    // A fully transparent image still shields what lies beneath.
    image->SetColor({1, 1, 1, 0});
    EXPECT_TRUE(Events->IsPointerOverUI({150, 150}));
}

TEST_F(UiTest, PointerOverAWorldSpaceElementSeenThroughTheMainCamera) {
    // The game's view: a camera above the map looking down, a price label lying flat on it.
    GameObject* camObject = Scene().CreateObject("camera");
    // The camera sits 10 above the ground and is pitched by 90 degrees. The canvas has the same
    // pitch, so its local x runs along world x and its local y along world z.
    camObject->GetTransform().SetPosition({0, 10, 0});
    camObject->GetTransform().SetEulerAngles({90, 0, 0});
    Camera* camera = camObject->AddComponent<Camera>();
    camera->SetPixelSize(720, 1280);
    // World-space hit tests go through the engine's main camera, so it must be the same one that
    // projects the test points below.
    Engine::Current().SetMainCamera(camera);

    GameObject* labelCanvas = Scene().CreateObject("label canvas");
    labelCanvas->GetTransform().SetPosition({3, 0, 2});
    labelCanvas->GetTransform().SetEulerAngles({90, 0, 0});
    labelCanvas->GetTransform().SetLocalScale(Vector3(0.01f));
    Canvas* world = labelCanvas->AddComponent<Canvas>(CanvasRenderMode::WorldSpace);
    // At a scale of 0.01 around (3, 0, 2) the label covers x from 2 to 4 and z from 1.5 to 2.5.
    // The points at x = 4.1 and z = 2.6 therefore miss by 0.1.
    world->SetSize({200, 100});  // 2 x 1 world units
    Element(&labelCanvas->GetTransform(), {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}, "label")
        ->AddComponent<Image>();

    struct Case {
        Vector3 WorldPoint;
        bool Over;
    };
    const Case cases[] = {
        {{3, 0, 2}, true},        // centre
        {{3.9f, 0, 2.4f}, true},  // near a corner
        {{4.1f, 0, 2}, false},    // just beyond the right edge
        {{3, 0, 2.6f}, false},    // beyond the far edge
        {{0, 0, 0}, false},
    };
    // The camera itself turns each world point into a screen point, so the cases do not depend on
    // its field of view or projection numbers.
    for (const Case& c : cases) {
        const Vector3 screen = camera->WorldToScreenPoint(c.WorldPoint);
        EXPECT_EQ(Events->IsPointerOverUI(Vector2(screen)), c.Over)
            << c.WorldPoint.x << ", " << c.WorldPoint.z;
    }
    const Vector3 centre = camera->WorldToScreenPoint({3, 0, 2});
    std::vector<UiHit> hits;
    Events->RaycastAll(Vector2(centre), hits);
    // Fatal, because hits[0] is read next and would be out of bounds on an empty list.
    ASSERT_EQ(hits.size(), 1u);
    const Ray ray = camera->ScreenPointToRay(centre);
    // For a world-space hit, Distance is the length along the pointer ray from its own origin to
    // the element, so the check measures from ray.origin and not from the camera's position.
    EXPECT_NEAR(hits[0].Distance, glm::length(Vector3(3, 0, 2) - ray.origin), 1e-3f);
    // The camera looks straight down at a flat label with matching axes, so the projection stays
    // an upright rectangle and two opposite corners are enough to describe it.
    ExpectRect(labelCanvas->GetTransform().GetChild(0)->GetGameObject().GetComponent<UiRect>()->GetScreenRect(),
               {Vector2(camera->WorldToScreenPoint({2, 0, 1.5f})), Vector2(camera->WorldToScreenPoint({4, 0, 2.5f}))},
               "projected label");

    // Without a camera a world-space canvas cannot be hit.
    camObject->SetActive(false);
    Engine::Current().SetMainCamera(nullptr);
    EXPECT_FALSE(Events->IsPointerOverUI(Vector2(centre)));
}

TEST_F(UiTest, HitOrderPutsLaterSiblingsHigherSortOrdersAndScreenSpaceOnTop) {
    // The boxes overlap on purpose: (75, 75) lies in both first and second, and (15, 15) in first
    // and its child, which covers {10, 10} to {30, 30}. Drawing order is first, child, second, and
    // the topmost hit is the last one drawn.
    Image* first = ImageBox(Root(), {0, 0}, {100, 100});
    Image* second = ImageBox(Root(), {50, 50}, {100, 100});
    Image* child = ImageBox(&first->GetTransform(), {10, 10}, {20, 20});
    EXPECT_EQ(Events->RaycastTopmost({75, 75}), second);
    EXPECT_EQ(Events->RaycastTopmost({15, 15}), child) << "a child lies above its parent";

    GameObject* overlayObject = Scene().CreateObject("overlay");
    Canvas* overlay = overlayObject->AddComponent<Canvas>();
    // Covers {60, 60} to {70, 70}, so (65, 65) lies in first, second and this image. The winner
    // then depends on the order of the two canvases alone.
    Image* low = ImageBox(&overlayObject->GetTransform(), {60, 60}, {10, 10});
    overlay->SetSortOrder(-1);
    EXPECT_EQ(Events->RaycastTopmost({65, 65}), second) << "lower sort order lies below";
    overlay->SetSortOrder(1);
    EXPECT_EQ(Events->RaycastTopmost({65, 65}), low);
    overlay->SetSortOrder(0);
    EXPECT_EQ(Events->RaycastTopmost({65, 65}), low) << "equal sort order: the canvas enabled later";

    std::vector<UiHit> hits;
    // The list runs from top to bottom across canvases, and RaycastTopmost gave its first entry.
    // The child is absent because it ends at 30.
    Events->RaycastAll({65, 65}, hits);
    ASSERT_EQ(hits.size(), 3u);
    EXPECT_EQ(hits[0].Target, low);
    EXPECT_EQ(hits[1].Target, second);
    EXPECT_EQ(hits[2].Target, first);
}

// ---- clicks ----

TEST_F(UiTest, ClickIsAPressAndAReleaseOnTheSameButton) {
    // Button A covers x from 100 to 200 and B from 300 to 400, both at y from 100 to 200. The
    // counts add up over the whole test, so a check for an unchanged number means that the gesture
    // just made did not click.
    Counter a, b;
    Button* buttonA = ButtonBox(Root(), {100, 100}, {100, 100}, a, "A");
    ButtonBox(Root(), {300, 100}, {100, 100}, b, "B");

    Press({150, 150});
    EXPECT_EQ(a.Count, 0) << "listeners run on release";
    // The event system remembers the button where the press began. The release is compared with
    // this one, which is why sliding onto another button clicks neither.
    EXPECT_EQ(Events->GetPressedButton(), buttonA);
    Release({150, 150});
    EXPECT_EQ(a.Count, 1);

    Press({150, 150});
    MoveTo({350, 150});
    Release({350, 150});
    EXPECT_EQ(a.Count, 1) << "press on A, release on B";
    EXPECT_EQ(b.Count, 0) << "press on A, release on B";

    Press({350, 150});
    MoveTo({150, 150});
    EXPECT_FALSE(buttonA->IsPressed()) << "A was not pressed";
    Release({150, 150});
    EXPECT_EQ(a.Count, 1);
    EXPECT_EQ(b.Count, 0);

    // Leaving the button and coming back before the release still clicks it.
    Press({150, 150});
    MoveTo({600, 600});
    EXPECT_FALSE(buttonA->IsPressed());
    MoveTo({160, 160});
    EXPECT_TRUE(buttonA->IsPressed());
    Release({160, 160});
    EXPECT_EQ(a.Count, 2);

    // Press on empty space, release on the button: nothing.
    Press({600, 600});
    MoveTo({150, 150});
    Release({150, 150});
    EXPECT_EQ(a.Count, 2);

    // The mouse's left button clicks too.
    In().PushEvent(InputEvent::MouseDown(MouseButton::Left, {150, 150}));
    Step();
    In().PushEvent(InputEvent::MouseUp(MouseButton::Left, {150, 150}));
    Step();
    EXPECT_EQ(a.Count, 3);
}

TEST_F(UiTest, ATapWithinOneFrameStillClicks) {
    Counter a, b;
    ButtonBox(Root(), {100, 100}, {100, 100}, a, "A");
    ButtonBox(Root(), {300, 100}, {100, 100}, b, "B");
    // Down and up in the same frame (a quick tap on a slow frame).
    In().PushEvent(InputEvent::FingerDown(0, {150, 150}));
    In().PushEvent(InputEvent::FingerUp(0, {150, 150}));
    Step();
    EXPECT_EQ(a.Count, 1);
    // Down on A and up on B within one frame clicks neither.
    In().PushEvent(InputEvent::FingerDown(0, {150, 150}));
    In().PushEvent(InputEvent::FingerMove(0, {350, 150}));
    In().PushEvent(InputEvent::FingerUp(0, {350, 150}));
    Step();
    EXPECT_EQ(a.Count, 1);
    EXPECT_EQ(b.Count, 0);
    // Held on A, then lifted and touched down on B in one frame: A clicks, B is now pressed.
    Press({150, 150});
    // The finger is down both before and after this frame, so only the events in their order
    // reveal that one gesture ended and another began. The release belongs to A and the new press
    // to B, which then needs its own release to click.
    In().PushEvent(InputEvent::FingerUp(0, {150, 150}));
    In().PushEvent(InputEvent::FingerDown(0, {350, 150}));
    Step();
    EXPECT_EQ(a.Count, 2);
    Release({350, 150});
    EXPECT_EQ(b.Count, 1);
}

TEST_F(UiTest, ClickGoesToTheTopmostGraphicsButtonOnly) {
    Counter below, above;
    // The lower button covers {100, 100} to {300, 300} and the upper one {150, 150} to {200, 200}.
    // So (160, 160) lies in both and (120, 120) in the lower one alone.
    ButtonBox(Root(), {100, 100}, {200, 200}, below, "below");
    Button* top = ButtonBox(Root(), {150, 150}, {50, 50}, above, "above");
    // The label on a button passes the press up to the button.
    Text* label = Box(&top->GetTransform(), {0, 0}, {50, 50}, "label")->AddComponent<Text>();
    label->SetText("Buy");

    Tap({160, 160});
    EXPECT_EQ(above.Count, 1);
    EXPECT_EQ(below.Count, 0);
    Tap({120, 120});
    EXPECT_EQ(below.Count, 1);

    // A plain panel over the buttons takes the press: nothing beneath is clicked.
    ImageBox(Root(), {100, 100}, {50, 50});
    Tap({120, 120});
    EXPECT_EQ(below.Count, 1);
    // A non-interactable button on top also shields the one beneath it.
    top->SetInteractable(false);
    Tap({160, 160});
    EXPECT_EQ(above.Count, 1);
    EXPECT_EQ(below.Count, 1);
}

TEST_F(UiTest, NonInteractableButtonIgnoresClicksAndShowsItsDisabledColour) {
    Counter c;
    Button* button = ButtonBox(Root(), {100, 100}, {100, 100}, c);
    // The drawn colour is the graphic's own colour times the state colour, channel by channel.
    // Pressed gives 0.8 * 0.5 = 0.4, and disabled gives 0.8 * 0.25 = 0.2. The factors are powers
    // of two, so the products are exact and need no tolerance.
    ColorBlock colors;
    colors.NormalColor = {1, 1, 1, 1};
    colors.PressedColor = {0.5f, 0.5f, 0.5f, 1};
    colors.DisabledColor = {0.25f, 0.25f, 0.25f, 0.5f};
    button->SetColors(colors);
    Graphic* target = button->GetTargetGraphic();
    ASSERT_NE(target, nullptr);
    target->SetColor({0.8f, 0.4f, 1.f, 1.f});

    EXPECT_EQ(target->GetDrawColor(), (Color{0.8f, 0.4f, 1.f, 1.f}));
    Press({150, 150});
    EXPECT_EQ(target->GetDrawColor(), (Color{0.4f, 0.2f, 0.5f, 1.f})) << "pressed";
    Release({150, 150});
    EXPECT_EQ(c.Count, 1);

    // No frame runs before the next check, so the disabled colour has to appear as soon as the
    // flag changes.
    button->SetInteractable(false);
    EXPECT_EQ(target->GetDrawColor(), (Color{0.2f, 0.1f, 0.25f, 0.5f})) << "disabled, at once";
    EXPECT_EQ(target->GetColor(), (Color{0.8f, 0.4f, 1.f, 1.f})) << "the graphic's own colour is kept";
    Tap({150, 150});
    EXPECT_EQ(c.Count, 1);
    // A click made from code obeys the interactable flag just as a tap does.
    button->Click();
    EXPECT_EQ(c.Count, 1);
    EXPECT_EQ(target->GetDrawColor(), (Color{0.2f, 0.1f, 0.25f, 0.5f})) << "a press does not lift the disabled colour";

    // Turned interactable between press and release, the click counts, as on release the
    // button is tested.
    Press({150, 150});
    button->SetInteractable(true);
    Release({150, 150});
    EXPECT_EQ(c.Count, 2);
    EXPECT_EQ(target->GetDrawColor(), (Color{0.8f, 0.4f, 1.f, 1.f}));
}

TEST_F(UiTest, RemoveAllListenersKeepsTheContentListeners) {
    std::vector<std::string> log;
    // All four write to one log, so the calls can be compared as a sequence. The listener that
    // ButtonBox adds is cleared before the others are attached, and its own counter shows that it
    // stays gone.
    Counter content{0, &log, "content"}, linkTarget{0, &log, "link"}, first{0, &log, "first"},
        second{0, &log, "second"};
    Counter unused;
    Button* button = ButtonBox(Root(), {0, 0}, {100, 100}, unused);
    ButtonClickedEvent& click = button->OnClick();
    click.RemoveAllListeners();
    // The run-time and content listeners are added in turns, so a list kept purely in order of
    // adding would log "first" before "content" and fail.
    click.AddListener(Callback::Of<&Counter::Hit>(&first));
    click.AddPersistentListener(Callback::Of<&Counter::Hit>(&content));
    click.AddPersistentListener([&linkTarget] { linkTarget.Hit(); });
    click.AddListener(Callback::Of<&Counter::Hit>(&second));

    Tap({50, 50});
    EXPECT_EQ(log, (std::vector<std::string>{"content", "link", "first", "second"}))
        << "content listeners first, then run-time ones, each in the order added";

    log.clear();
    // A newly built callback removes the stored one, so callbacks are compared by method and
    // object, not by identity.
    click.RemoveListener(Callback::Of<&Counter::Hit>(&first));
    click.RemoveListener(Callback::Of<&Counter::Hit>(&content));  // not a run-time listener: stays
    Tap({50, 50});
    EXPECT_EQ(log, (std::vector<std::string>{"content", "link", "second"}));

    log.clear();
    click.RemoveAllListeners();
    // This count covers run-time listeners only: it is 0 while two content listeners are still
    // attached and still run.
    EXPECT_EQ(click.GetListenerCount(), 0);
    EXPECT_EQ(click.GetPersistentListenerCount(), 2);
    Tap({50, 50});
    EXPECT_EQ(log, (std::vector<std::string>{"content", "link"}));
    EXPECT_EQ(unused.Count, 0);
}

// A listener that changes its own button while the click runs.
struct Rewirer {
    // Both pointers are borrowed. The object lives in the test and not on the button, so its
    // counter can still be read after the button is destroyed.
    Button* Target = nullptr;
    Counter* Later = nullptr;
    int Count = 0;
    void Hide() {
        ++Count;
        Target->GetGameObject().SetActive(false);
    }
    // Clears the list that is being run, including the entry for this very call, and then adds to
    // it. The click in progress must therefore not depend on the live list.
    void Rewire() {
        ++Count;
        Target->OnClick().RemoveAllListeners();
        Target->OnClick().AddListener(Callback::Of<&Counter::Hit>(Later));
    }
    // Takes the scene from the target and does not touch the target after the destroy call.
    void Destroy() {
        ++Count;
        Target->GetGameObject().GetScene().Destroy(&Target->GetGameObject());
    }
};

TEST_F(UiTest, ListenerThatHidesRewiresOrDestroysItsOwnButtonIsSafe) {
    Counter after, later, unused;
    Button* button = ButtonBox(Root(), {0, 0}, {100, 100}, unused);
    // Counts in this test add up across its stages: Hide takes rewirer to 1, Rewire to 2 and
    // Destroy to 3.
    Rewirer rewirer{button, &later};
    button->OnClick().RemoveAllListeners();
    button->OnClick().AddListener(Callback::Of<&Rewirer::Hide>(&rewirer));
    button->OnClick().AddListener(Callback::Of<&Counter::Hit>(&after));

    Tap({50, 50});
    EXPECT_EQ(rewirer.Count, 1);
    EXPECT_EQ(after.Count, 1) << "the rest of the click still runs";
    EXPECT_FALSE(Events->IsPointerOverUI({50, 50}));
    Tap({50, 50});
    EXPECT_EQ(rewirer.Count, 1) << "a hidden button is not clicked";

    button->GetGameObject().SetActive(true);
    button->OnClick().RemoveAllListeners();
    button->OnClick().AddListener(Callback::Of<&Rewirer::Rewire>(&rewirer));
    button->OnClick().AddListener(Callback::Of<&Counter::Hit>(&after));
    Tap({50, 50});
    EXPECT_EQ(rewirer.Count, 2);
    EXPECT_EQ(after.Count, 2) << "listeners removed during a click still run in it";
    EXPECT_EQ(later.Count, 0) << "listeners added during a click wait for the next";
    // The first click left later as the only listener, so this one raises it to 1 and leaves
    // rewirer at 2.
    Tap({50, 50});
    EXPECT_EQ(later.Count, 1);
    EXPECT_EQ(rewirer.Count, 2);

    // Hidden while pressed: the release clicks nothing, even after it shows again.
    Press({50, 50});
    button->GetGameObject().SetActive(false);
    // This frame runs while the pressed button is hidden, so the event system drops the press.
    // Showing the button again does not bring it back, and later stays at 1.
    Step();
    button->GetGameObject().SetActive(true);
    Release({50, 50});
    EXPECT_EQ(later.Count, 1);

    button->OnClick().RemoveAllListeners();
    button->OnClick().AddListener(Callback::Of<&Rewirer::Destroy>(&rewirer));
    // The button pointer must not be used from here on, since the click destroys its object. The
    // remaining checks read only the rewirer and the event system, and the extra tap and frame
    // show that no stale press or hit is left.
    Tap({50, 50});
    EXPECT_EQ(rewirer.Count, 3);
    Tap({50, 50});
    Step();
    EXPECT_EQ(rewirer.Count, 3);
    EXPECT_FALSE(Events->IsPointerOverUI({50, 50}));
}

// ---- what the renderer reads ----

TEST_F(UiTest, DrawItemsCarryLayoutColourAndContentInDrawOrder) {
    MainCanvas->SetScaleFactor(2.f);  // 360 x 640 units on the 720 x 1280 screen
    // In pixels the panel covers {20, 40} to {220, 140}, twice its unit rectangle.
    GameObject* panel = Box(Root(), {10, 20}, {100, 50}, "panel");
    ProceduralImage* back = panel->AddComponent<ProceduralImage>();
    back->SetRadius(8);
    back->SetColor({0.2f, 0.3f, 0.4f, 1});
    Text* price = Box(&panel->GetTransform(), {0, 0}, {60, 50}, "price")->AddComponent<Text>();
    price->SetText("1.5K");
    price->SetFontSize(24);
    price->SetBold(true);
    price->SetAlignment(TextAlignment::Right);
    Image* coin = Box(&panel->GetTransform(), {60, 0}, {40, 50}, "coin")->AddComponent<Image>();
    coin->SetShape(ImageShape::Coin);
    // Out-of-range amounts are stored clamped to 0..1: 1.5 becomes 1 here, and the -1 on the bar
    // below becomes 0.
    coin->SetFillAmount(1.5f);
    Image* bar = ImageBox(Root(), {0, 0}, {10, 10});
    bar->SetFill(ImageFill::BottomToTop);
    bar->SetFillAmount(-1.f);
    bar->SetSprite("bar");
    // An inactive object yields no draw item, which is why three items are expected from four
    // graphics.
    bar->GetGameObject().SetActive(false);

    std::vector<UiDrawItem> items;
    MainCanvas->CollectDrawItems(items);
    ASSERT_EQ(items.size(), 3u);
    // A parent comes before its children, and children follow in the order they were created, so
    // drawing the list from front to back puts later items on top.
    EXPECT_EQ(items[0].Source, back);
    EXPECT_EQ(items[1].Source, price);
    EXPECT_EQ(items[2].Source, coin);

    EXPECT_EQ(items[0].Kind, UiDrawKind::Image);
    EXPECT_EQ(items[0].Shape, ImageShape::RoundedRectangle);
    EXPECT_EQ(items[0].Radius, 8.f);
    EXPECT_EQ(items[0].DrawColor, (Color{0.2f, 0.3f, 0.4f, 1}));
    // Size, radius and font size stay in canvas units, while the corners are already in pixels. A
    // reader of the item has to scale the first group by the canvas factor of 2 to match the
    // corners.
    EXPECT_EQ(items[0].Size, Vector2(100, 50));
    // The corners run from bottom-left up and round: bottom-left, top-left, top-right,
    // bottom-right. The order is part of what is tested, as each one is compared by index.
    const Vector3 expectedCorners[4] = {{20, 40, 0}, {20, 140, 0}, {220, 140, 0}, {220, 40, 0}};
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(glm::length(items[0].Corners[i] - expectedCorners[i]), 0.f, Tol) << "corner " << i;

    EXPECT_EQ(items[1].Kind, UiDrawKind::Text);
    EXPECT_EQ(items[1].Text, "1.5K");
    EXPECT_EQ(items[1].FontSize, 24.f);
    EXPECT_TRUE(items[1].Bold);
    EXPECT_EQ(items[1].Alignment, TextAlignment::Right);

    EXPECT_EQ(items[2].Shape, ImageShape::Coin);
    EXPECT_EQ(items[2].FillAmount, 1.f) << "fill amounts are clamped";
    bar->GetGameObject().SetActive(true);
    EXPECT_EQ(bar->GetFillAmount(), 0.f);

    // Canvases come bottom first: world space, then screen space by sort order.
    GameObject* worldObject = Scene().CreateObject("world");
    // Created as a screen-space canvas and switched afterwards, so the list must go by the current
    // render mode. Its sort order of 5 is the highest of the three, yet it comes first, because
    // the mode is compared before the sort order.
    Canvas* world = worldObject->AddComponent<Canvas>();
    world->SetRenderMode(CanvasRenderMode::WorldSpace);
    world->SetSortOrder(5);
    Canvas* below = Scene().CreateObject("below")->AddComponent<Canvas>();
    below->SetSortOrder(-3);
    std::vector<Canvas*> canvases;
    Canvas::GetActiveCanvases(Scene(), canvases);
    EXPECT_EQ(canvases, (std::vector<Canvas*>{world, below, MainCanvas}));
}

}  // namespace
