#pragma once
// The shared screen-space panels as the editor would lay them out under the main canvas: the
// flower upgrade panel, the connection price tag and the exit prompt.

#include "engine/Scene.h"

class FlowerSettingsView;
class PriceConnect;
class ExitUI;
class UiData;
namespace Coins {
class CoinData;
}
namespace Tutor {
class TutorData;
}

namespace content {

struct PanelTuning {
    float FlowerPanelSpeedTime = 0.2f;
    float PriceTagSpeedTime = 0.15f;
};

struct PanelAssets {
    Tutor::TutorData* TutorData = nullptr;
    ::UiData* UiData = nullptr;
    Coins::CoinData* CoinData = nullptr;
};

FlowerSettingsView* BuildFlowerPanel(engine::Scene& scene, engine::Transform* canvas, const PanelAssets& assets,
                                     const PanelTuning& tuning);
PriceConnect* BuildPriceTag(engine::Scene& scene, engine::Transform* canvas, const PanelAssets& assets,
                            const PanelTuning& tuning);
ExitUI* BuildExitPrompt(engine::Scene& scene, engine::Transform* canvas);

}  // namespace content
