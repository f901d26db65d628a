#pragma once
// The drag validator: from a touch that began on a node until its release it finds the node the
// drag points at, judges a connection to it, shows the verdict on the line, the nodes' aim
// markers and the price tag, and on release connects the two and charges the price, or drops
// the drag. A connection is valid when no node or closed tile besides the two ends lies in the
// swept box between them, one end is the hive or hive-connected, they are not yet connected,
// and the wallet holds the target's connection price.

#include <memory>
#include <vector>

#include "engine/Math.h"
#include "engine/Physics.h"
#include "engine/Scene.h"
#include "input/PlayerInput.h"

namespace engine {
class Camera;
}
namespace Flowers {
class Flower;
class FlowerPrices;
}  // namespace Flowers
class DrawingLine;
class InputTouch;

class CheckConnection : public engine::Component {
public:
    // Set in the editor.
    InputTouch* _inputTouch = nullptr;
    DrawingLine* _drawingLine = nullptr;
    // Half-extents of the box swept from the start node to the target, along the world axes.
    engine::Vector3 _sizeBoxCast{0.45f, 1.2f, 0.45f};

    void ListRequired(engine::RequiredRefs& refs) const override;
    void Awake() override;
    void Update() override;

    // Begins a drag at `flower`.
    void SetFlower(Flowers::Flower* flower);

    Flowers::Flower* GetFlowerStart() const { return _flowerStart; }
    Flowers::Flower* GetFlowerFinish() const { return _flowerFinish; }
    Flowers::FlowerPrices* GetFlowerPrices() const { return _flowerPrices; }
    bool IsStart() const { return _isStart; }

private:
    void CheckInput();
    void CheckRaycast();
    void DrawLine(const engine::Vector3& secondPoint);
    void CheckDisable();
    bool IsValid();
    int GetIntersectingBarriersCount();
    bool IsHiveOrConnect() const;
    static void Pulse();

    Flowers::Flower* _flowerStart = nullptr;
    Flowers::Flower* _flowerFinish = nullptr;
    Flowers::FlowerPrices* _flowerPrices = nullptr;
    const int _maxCountIntersecting = 2;
    engine::Camera* _camera = nullptr;
    std::unique_ptr<PlayerInput> _input;
    bool _isStart = true;
    const float _minDistTouch = 50.f;
    engine::Vector3 _firstTouch{0.f};
    std::vector<engine::RaycastHit> _hits;  // kept between sweeps, so a drag allocates nothing
};
