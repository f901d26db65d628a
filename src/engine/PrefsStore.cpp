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

PrefsStore::PrefsStore() = default;
PrefsStore::~PrefsStore() {
    if (_ownWriter) _ownWriter->Flush();
}

void PrefsStore::Open(const std::filesystem::path& file, FileWriter* writer) {
    _file = file;
    _ints.clear();
    _floats.clear();
    _dirty = false;
    _readOnly = false;
    if (writer) {
        _writer = writer;
    } else {
        if (!_ownWriter) _ownWriter = std::make_unique<FileWriter>(false);
        _writer = _ownWriter.get();
    }

    std::error_code ec;
    const std::filesystem::file_status link = std::filesystem::symlink_status(file, ec);
    if (!std::filesystem::exists(link)) return;
    // A link to a file not made yet is an empty store; the first write makes the file there.
    if (std::filesystem::is_symlink(link) && !std::filesystem::exists(std::filesystem::status(file, ec)))
        return;
    std::string unreadable;
    std::optional<std::string> text = ReadWholeFile(file, MaxPrefsBytes, &unreadable);
    std::optional<std::string> problem = !text ? std::optional<std::string>(unreadable) : JsonTooDeep(*text);
    if (!problem) problem = ParsePrefs(*text, _ints, _floats);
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
    // A writer that writes in place has no thread to try a failed write again: it is tried here.
    const bool retry = _writer && !_writer->IsThreaded() && _writer->IsPending(_file);
    if ((!_dirty && !retry) || unscaledNow - _lastWriteAt < WriteInterval) return;
    // A failed attempt also waits its second, so a broken disk is not hammered every frame.
    _lastWriteAt = unscaledNow;
    Write();
}

void PrefsStore::Commit() {
    if (!_dirty) return;
    _lastWriteAt = _lastNow;
    Write();
}

bool PrefsStore::Flush() {
    Commit();
    if (_file.empty() || !_writer) return true;
    _writer->Flush();
    return !_writer->IsPending(_file);
}

// The writer builds the text from a copy of the values, off the main thread when it is threaded.
void PrefsStore::Write() {
    _dirty = false;
    if (_file.empty() || _readOnly) return;
    ++_writeCount;
    _writer->Submit(
        _file,
        [ints = _ints, floats = _floats] {
            nlohmann::json root = {{"int", nlohmann::json::object()}, {"float", nlohmann::json::object()}};
            for (const auto& [key, value] : ints) root["int"][key] = value;
            for (const auto& [key, value] : floats) root["float"][key] = value;
            return root.dump(1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
        },
        "preferences not saved");
}

}  // namespace engine
