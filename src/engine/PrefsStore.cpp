#include "engine/PrefsStore.h"

#include <cassert>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>

#include <nlohmann/json.hpp>

#include "engine/AtomicFile.h"

namespace engine {
namespace {

constexpr double WriteInterval = 1.0;

// Fills the maps from the file's JSON, or returns why the file is unusable.
std::optional<std::string> ParsePrefs(const std::string& text, std::map<std::string, int>& ints,
                                      std::map<std::string, float>& floats) {
    nlohmann::json root;
    try {
        root = nlohmann::json::parse(text);
    } catch (const nlohmann::json::exception& e) {
        return std::string("not JSON: ") + e.what();
    }
    if (!root.is_object()) return "the top level is not an object";

    if (auto it = root.find("int"); it != root.end()) {
        if (!it->is_object()) return "\"int\" is not an object";
        for (const auto& [key, value] : it->items()) {
            bool fits = value.is_number_integer() &&
                        (value.is_number_unsigned()
                             ? value.get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<int>::max())
                             : value.get<std::int64_t>() >= std::numeric_limits<int>::min() &&
                                   value.get<std::int64_t>() <= std::numeric_limits<int>::max());
            if (!fits) return "\"int\"/\"" + key + "\" is not a 32-bit integer";
            ints[key] = value.get<int>();
        }
    }
    if (auto it = root.find("float"); it != root.end()) {
        if (!it->is_object()) return "\"float\" is not an object";
        for (const auto& [key, value] : it->items()) {
            if (!value.is_number() || std::fabs(value.get<double>()) > std::numeric_limits<float>::max()) {
                return "\"float\"/\"" + key + "\" is not a float";
            }
            if (ints.count(key)) return "\"" + key + "\" is both an int and a float";
            floats[key] = value.get<float>();
        }
    }
    return std::nullopt;
}

}  // namespace

void PrefsStore::Open(const std::filesystem::path& file) {
    _file = file;
    _ints.clear();
    _floats.clear();
    _dirty = false;
    _readOnly = false;
    _lastWriteFailed = false;

    std::error_code ec;
    if (!std::filesystem::exists(std::filesystem::symlink_status(file, ec))) return;
    std::optional<std::string> text = ReadWholeFile(file);
    std::optional<std::string> problem = text ? ParsePrefs(*text, _ints, _floats) : "it cannot be read";
    if (problem) {
        _ints.clear();
        _floats.clear();
        _readOnly = !MoveAsideCorrupt(file, *problem);
    }
}

int PrefsStore::GetInt(const std::string& key, int defaultValue) const {
    auto it = _ints.find(key);
    return it == _ints.end() ? defaultValue : it->second;
}

void PrefsStore::SetInt(const std::string& key, int value) {
    auto it = _ints.find(key);
    if (it != _ints.end() && it->second == value) return;
    _ints[key] = value;
    _floats.erase(key);
    MarkChanged();
}

float PrefsStore::GetFloat(const std::string& key, float defaultValue) const {
    auto it = _floats.find(key);
    return it == _floats.end() ? defaultValue : it->second;
}

void PrefsStore::SetFloat(const std::string& key, float value) {
    // JSON has no infinity or NaN: such a value could never be read back.
    assert(std::isfinite(value) && "PrefsStore::SetFloat: the value must be finite");
    if (!std::isfinite(value)) return;
    auto it = _floats.find(key);
    if (it != _floats.end() && it->second == value) return;
    _floats[key] = value;
    _ints.erase(key);
    MarkChanged();
}

bool PrefsStore::HasKey(const std::string& key) const { return _ints.count(key) || _floats.count(key); }

void PrefsStore::DeleteKey(const std::string& key) {
    if (_ints.erase(key) + _floats.erase(key) > 0) MarkChanged();
}

void PrefsStore::DeleteAll() {
    if (_ints.empty() && _floats.empty()) return;
    _ints.clear();
    _floats.clear();
    MarkChanged();
}

void PrefsStore::Update(double unscaledNow) {
    _lastNow = unscaledNow;
    if (!_dirty || unscaledNow - _lastWriteAt < WriteInterval) return;
    // A failed attempt also waits its second, so a broken disk is not hammered every frame.
    _lastWriteAt = unscaledNow;
    Write();
}

bool PrefsStore::Flush() {
    if (!_dirty) return true;
    _lastWriteAt = _lastNow;
    return Write();
}

bool PrefsStore::Write() {
    if (_file.empty() || _readOnly) return true;
    nlohmann::json root = {{"int", nlohmann::json::object()}, {"float", nlohmann::json::object()}};
    for (const auto& [key, value] : _ints) root["int"][key] = value;
    for (const auto& [key, value] : _floats) root["float"][key] = value;
    std::string error;
    if (!WriteFileAtomic(_file, root.dump(1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n", &error)) {
        // One line per run of failures; the values stay in memory and the next try may succeed.
        if (!_lastWriteFailed) std::fprintf(stderr, "hexhive: preferences not saved: %s\n", error.c_str());
        _lastWriteFailed = true;
        return false;
    }
    _lastWriteFailed = false;
    _dirty = false;
    return true;
}

}  // namespace engine
