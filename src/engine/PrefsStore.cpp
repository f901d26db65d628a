#include "engine/PrefsStore.h"

#include <cassert>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>

#include <nlohmann/json.hpp>

#include "engine/AtomicFile.h"

namespace engine {
namespace {

constexpr double WriteInterval = 1.0;

// Reads the file's JSON into `ints` and `floats`, or returns why the file is unusable.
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
    _values.clear();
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
    std::map<std::string, int> ints;
    std::map<std::string, float> floats;
    if (!problem) problem = ParsePrefs(*text, ints, floats);
    if (problem) {
        _readOnly = !MoveAsideCorrupt(file, *problem);
        return;
    }
    for (const auto& [key, value] : ints) Insert(key).Int = value;
    for (const auto& [key, value] : floats) {
        Value& v = Insert(key);
        v.IsFloat = true;
        v.Float = value;
    }
}

// A key's quoted form is made once, when the key first appears, with the JSON library's own
// escaping (bad UTF-8 replaced), so the file reads as the library would write it.
PrefsStore::Value& PrefsStore::Insert(const std::string& key) {
    auto [it, added] = _values.try_emplace(key);
    if (added) it->second.Key = nlohmann::json(key).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    return it->second;
}

int PrefsStore::GetInt(const std::string& key, int defaultValue) const {
    auto it = _values.find(key);
    return it == _values.end() || it->second.IsFloat ? defaultValue : it->second.Int;
}

void PrefsStore::SetInt(const std::string& key, int value) {
    auto it = _values.find(key);
    if (it != _values.end() && !it->second.IsFloat && it->second.Int == value) return;
    Value& v = it != _values.end() ? it->second : Insert(key);
    v.IsFloat = false;
    v.Int = value;
    MarkChanged();
}

float PrefsStore::GetFloat(const std::string& key, float defaultValue) const {
    auto it = _values.find(key);
    return it == _values.end() || !it->second.IsFloat ? defaultValue : it->second.Float;
}

void PrefsStore::SetFloat(const std::string& key, float value) {
    // JSON has no infinity or NaN: such a value could never be read back.
    assert(std::isfinite(value) && "PrefsStore::SetFloat: the value must be finite");
    if (!std::isfinite(value)) return;
    auto it = _values.find(key);
    if (it != _values.end() && it->second.IsFloat && it->second.Float == value) return;
    Value& v = it != _values.end() ? it->second : Insert(key);
    v.IsFloat = true;
    v.Float = value;
    MarkChanged();
}

bool PrefsStore::HasKey(const std::string& key) const { return _values.count(key) != 0; }

void PrefsStore::DeleteKey(const std::string& key) {
    if (_values.erase(key) > 0) MarkChanged();
}

void PrefsStore::DeleteAll() {
    if (_values.empty()) return;
    _values.clear();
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

// {"float": {...}, "int": {...}} with one space of indent per level, keys in order: the bytes the
// JSON library's dump(1) gives for the same values (floats as the doubles they widen to).
void PrefsStore::Serialize() {
    constexpr size_t kNumberChars = 32;  // the longest int or double either writes is 25
    size_t bound = 64;
    for (const auto& [key, v] : _values) bound += v.Key.size() + kNumberChars + 8;
    _text.clear();
    if (_text.capacity() < bound) _text.reserve(bound + bound / 2);

    _text += "{\n";
    for (const bool floats : {true, false}) {
        _text += floats ? " \"float\": {" : " \"int\": {";
        bool first = true;
        for (const auto& [key, v] : _values) {
            if (v.IsFloat != floats) continue;
            _text += first ? "\n  " : ",\n  ";
            first = false;
            _text += v.Key;
            _text += ": ";
            char number[64];
            char* end = floats
                            ? nlohmann::detail::to_chars(number, number + sizeof number, static_cast<double>(v.Float))
                            : std::to_chars(number, number + sizeof number, v.Int).ptr;
            _text.append(number, end);
        }
        _text += first ? "}" : "\n }";
        _text += floats ? ",\n" : "\n";
    }
    _text += "}\n";
}

// The text is made here, on the main thread, into a buffer kept for it and copied into the
// writer's own, so handing it over allocates nothing; it takes microseconds for the few keys.
void PrefsStore::Write() {
    _dirty = false;
    if (_file.empty() || _readOnly) return;
    ++_writeCount;
    Serialize();
    _writer->SubmitBytes(_file, _text, "preferences not saved");
}

}  // namespace engine
