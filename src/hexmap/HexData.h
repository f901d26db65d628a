#pragma once
// A list of flowers kept for map authoring; the running game never reads it.

#include <vector>

namespace Flowers {
class Flower;
}

namespace Hex {

class HexData {
public:
    std::vector<Flowers::Flower*> AllFlowers;
};

}  // namespace Hex
