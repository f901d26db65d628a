/*
 * Builds the recipe for a damage bar as a small object tree: the component holding the hit points
 * sits on the root, and a world-space canvas below it carries the drawn bar. References run one
 * way, from the health component to its view and from the view to its images, and all are set
 * before the root is handed back.
 */
#include "content/HealthBarTemplate.h"

#include "content/Palette.h"
#include "content/UiBuild.h"
#include "effects/HealthBar.h"
#include "effects/RotateCanvas.h"
#include "effects/ViewHealthBar.h"
#include "engine/Ui.h"

namespace content {

std::unique_ptr<engine::Template> MakeHealthBarTemplate(const HealthBarTuning& tuning) {
    return std::make_unique<engine::Template>("HealthBar", [tuning](engine::Scene& scene) {
        engine::GameObject* root = scene.CreateObject("HealthBar");
        engine::GameObject* canvasObj = scene.CreateObject("Canvas", &root->GetTransform());
        canvasObj->GetTransform().SetLocalPosition(engine::Vector3(0.f, 1.5f, 0.f));
        canvasObj->AddComponent<engine::Canvas>(engine::CanvasRenderMode::WorldSpace)->SetSize({1.6f, 0.26f});
        canvasObj->AddComponent<Extension::RotateCanvas>();

        engine::GameObject* bar = UiObject(scene, "Bar", &canvasObj->GetTransform(), Fill());
        engine::ProceduralImage* back = UiPanel(scene, "Back", &bar->GetTransform(), Fill(), palette::Panel, 0.13f);
        back->SetRaycastTarget(false);
        // Leaves a margin of 0.05 on each side: (1.6 - 1.5) / 2 and (0.26 - 0.16) / 2. Each corner
        // radius is half the height of its shape, so the ends are fully round.
        engine::Image* fill = UiImage(scene, "Fill", &bar->GetTransform(), At({0.5f, 0.5f}, {1.5f, 0.16f}),
                                      engine::ImageShape::RoundedRectangle, palette::Leaf, 0.08f);
        fill->SetFill(engine::ImageFill::LeftToRight);

        auto* view = bar->AddComponent<Extension::ViewHealthBar>();
        view->_image = fill;
        view->_speedDecrease = tuning.SpeedDecrease;
        view->_speedColor = tuning.SpeedColor;
        view->_allImages = {back, fill};

        auto* health = root->AddComponent<Extension::HealthBar>();
        health->_viewHealthBar = view;
        health->_totalHP = tuning.TotalHP;
        return root;
    });
}

}  // namespace content
