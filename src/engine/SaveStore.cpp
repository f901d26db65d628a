#include "engine/SaveStore.h"

#include <cstdio>

#include "engine/AtomicFile.h"

namespace engine {

void SaveStore::Open(const std::filesystem::path& file) {
    std::lock_guard lock(_mutex);
    _file = file;
    _data = nlohmann::json::object();
    _pendingWrite = false;
    _readOnly = false;

    std::error_code ec;
    if (!std::filesystem::exists(std::filesystem::symlink_status(file, ec))) return;
    std::optional<std::string> text = ReadWholeFile(file);
    std::string problem;
    if (!text) {
        problem = "it cannot be read";
    } else {
        try {
            nlohmann::json root = nlohmann::json::parse(*text);
            if (root.is_object()) {
                _data = std::move(root);
                return;
            }
            problem = "the top level is not an object";
        } catch (const nlohmann::json::exception& e) {
            problem = std::string("not JSON: ") + e.what();
        }
    }
    _readOnly = !MoveAsideCorrupt(file, problem);
}

bool SaveStore::FileExists() const {
    std::lock_guard lock(_mutex);
    std::error_code ec;
    return !_file.empty() && std::filesystem::exists(_file, ec);
}

bool SaveStore::KeyExists(const std::string& key) const {
    std::lock_guard lock(_mutex);
    return _data.contains(key);
}

std::optional<nlohmann::json> SaveStore::LoadJson(const std::string& key) const {
    std::lock_guard lock(_mutex);
    auto it = _data.find(key);
    if (it == _data.end()) return std::nullopt;
    return *it;
}

void SaveStore::SaveJson(const std::string& key, nlohmann::json value) {
    std::lock_guard lock(_mutex);
    _data[key] = std::move(value);
    _pendingWrite = true;
    WriteLocked();
}

bool SaveStore::Flush() {
    std::lock_guard lock(_mutex);
    return !_pendingWrite || WriteLocked();
}

void SaveStore::MarkCorrupt(const std::string& reason) {
    std::lock_guard lock(_mutex);
    _data = nlohmann::json::object();
    _pendingWrite = false;
    std::error_code ec;
    if (!_file.empty() && std::filesystem::exists(std::filesystem::symlink_status(_file, ec))) {
        _readOnly = !MoveAsideCorrupt(_file, reason);
    }
}

// The whole write happens under the lock, so two saves never share the temp file and the last
// rename always carries the latest value of every key.
bool SaveStore::WriteLocked() {
    if (_file.empty() || _readOnly) return true;
    std::string error;
    const std::string text = _data.dump(1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    if (!WriteFileAtomic(_file, text, &error)) {
        std::fprintf(stderr, "hexhive: save file not written: %s\n", error.c_str());
        return false;
    }
    _pendingWrite = false;
    return true;
}

}  // namespace engine
