#pragma once
// The tap handler: it remembers the node on which the latest touch on a node began, and opens
// that node's upgrade panel when a touch ends over the same node.

#include "engine/Scene.h"

class UiData;
namespace Flowers {
class Flower;
}

class CheckSettings : public engine::Component {
public:
    // Set in the editor.
    UiData* _uiData = nullptr;

    void Init(Flowers::Flower* flower) { _flower = flower; }
    void CheckReleasedFlower(Flowers::Flower* flower);

    Flowers::Flower* GetFlower() const { return _flower; }

    void ListRequired(engine::RequiredRefs& refs) const override;

private:
    void ShowSettings();

    // Never cleared: it names the node of the latest touch that began on a node.
    Flowers::Flower* _flower = nullptr;
};
