#pragma once
// The kinds of pooled objects; each kind has one pool, and its value name names the pool's holder
// object in the scene ("Pool:Bee").

#include <string_view>

enum class PoolType {
    Fx = 0,
    Extension = 1,
    Bee = 2,
    Hex = 3,
    Flower = 4,
    Sound = 5,
};

std::string_view GetPoolTypeName(PoolType type);
