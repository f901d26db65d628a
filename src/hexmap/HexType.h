#pragma once
// What an opened tile carries.

namespace Hex {

enum class HexType {
    Null = 0,    // nothing: the tile opens free of charge when offered
    Flower = 1,  // a flower: the tile must be bought
    Hive = 2,    // the hive: the tile must be bought
};

}  // namespace Hex
