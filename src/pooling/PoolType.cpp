/*
 * Gives each pool kind its fixed name, as a view of a string literal that stays valid throughout
 * the run.
 */
#include "pooling/PoolType.h"

std::string_view GetPoolTypeName(PoolType type) {
    switch (type) {
        case PoolType::Fx: return "Fx";
        case PoolType::Extension: return "Extension";
        case PoolType::Bee: return "Bee";
        case PoolType::Hex: return "Hex";
        case PoolType::Flower: return "Flower";
        case PoolType::Sound: return "Sound";
    }
    return "Unknown";
}
