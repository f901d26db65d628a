#pragma once
// Small text helpers shared by the engine's loaders for their error messages.

#include <string>
#include <string_view>

namespace engine::text {

// `s` in double quotes. Built by appending: GCC 12 warns falsely about "literal" + std::string.
inline std::string Quoted(std::string_view s) {
    std::string out;
    out.reserve(s.size() + 2);
    out.append(1, '"').append(s).append(1, '"');
    return out;
}

}  // namespace engine::text
