#pragma once
// The tile tracker a flower reaches the tile under it through: a connection of that flower opens
// the tile's neighbours.

#include <vector>

#include "engine/Scene.h"

namespace Flowers {
class Flower;
}

namespace Hex {

class Hex;

class HexChecker : public engine::Component {
public:
    // Set in the editor.
    // Optional: every tile template wires it; a tracker on its own keeps targets and opens nothing.
    Hex* _hex = nullptr;

    // The flower is not used beyond being the caller.
    void Connected(Flowers::Flower* flower);
    // Duplicates are kept; nothing in the game reads the list.
    void IncreaseTargetCount(Flowers::Flower* flower);
    const std::vector<Flowers::Flower*>& GetAllTargets() const { return _allTargets; }
    // A node that reaches its tile through this tracker; it is told when the tracker goes.
    void AddHolder(Flowers::Flower* flower);
    // A node that is being destroyed or moves to another tracker: out of both lists.
    void Forget(const Flowers::Flower* flower);
    // Tells the nodes that hold it to let go.
    void OnDestroy() override;

private:
    void ResetCount();

    std::vector<Flowers::Flower*> _allTargets;
    std::vector<Flowers::Flower*> _holders;
};

}  // namespace Hex
