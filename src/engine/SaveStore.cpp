/*
 * Keeps each key's value in memory behind a shared pointer and rewrites the whole file from a
 * snapshot of that map after each save. Open fills the map from disk, and the saves replace single
 * entries, then hand the writer a closure that builds the text later. One mutex guards the map,
 * the path and the read-only flag, while the closure works on its own copy of the pointers without
 * that lock. Until Open sets a path, saves change only the map.
 */
#include "engine/SaveStore.h"

#include <algorithm>

#include "engine/AtomicFile.h"

namespace engine {

// One key's value, made at once or on first use; once made it never changes.
struct SaveStore::Part {
    explicit Part(nlohmann::json value) : Value(std::move(value)) {}
    explicit Part(std::function<nlohmann::json()> make) : Make(std::move(make)) {}
    const nlohmann::json& Get() const {
        // The writer and a load may both ask for the same value, and snapshots share unchanged
        // parts. Saving A lazily and then B twice gives three snapshots, yet A's function runs
        // once. If it throws, the flag stays unset and the next call tries again.
        std::call_once(Once, [this] {
            if (Make) Value = Make();
            // Lets go of whatever the function captured, such as a large shared value, once the
            // JSON exists.
            Make = nullptr;
        });
        return Value;
    }
    mutable std::once_flag Once;
    mutable std::function<nlohmann::json()> Make;
    mutable nlohmann::json Value;
};

SaveStore::SaveStore() = default;
SaveStore::~SaveStore() {
    if (_ownWriter) _ownWriter->Flush();
}

void SaveStore::Open(const std::filesystem::path& file, FileWriter* writer) {
    std::lock_guard lock(_mutex);
    _file = file;
    _data.clear();
    _readOnly = false;
    if (writer) {
        _writer = writer;
    } else {
        if (!_ownWriter) _ownWriter = std::make_unique<FileWriter>(false);
        _writer = _ownWriter.get();
    }

    std::error_code ec;
    // Looks at the link itself, so a link whose target is absent still counts as present here.
    const std::filesystem::file_status link = std::filesystem::symlink_status(file, ec);
    if (!std::filesystem::exists(link)) return;
    // A link to a file not made yet is an empty store; the first write makes the file there.
    if (std::filesystem::is_symlink(link) && !std::filesystem::exists(std::filesystem::status(file, ec)))
        return;
    std::string problem;
    std::optional<std::string> text = ReadWholeFile(file, MaxStoreBytes, &problem);
    if (text) {
        if (std::optional<std::string> deep = JsonTooDeep(*text)) {
            problem = *deep;
        } else {
            try {
                nlohmann::json root = nlohmann::json::parse(*text);
                if (root.is_object()) {
                    for (auto& [key, value] : root.items())
                        _data[key] = std::make_shared<const Part>(std::move(value));
                    return;
                }
                problem = "the top level is not an object";
            } catch (const nlohmann::json::exception& e) {
                problem = std::string("not JSON: ") + e.what();
            }
        }
    }
    // Reached by a failed read, too deep nesting, a parse error or a top level that is not an
    // object, each with its reason in `problem`.
    _readOnly = !MoveAsideCorrupt(file, problem);
}

bool SaveStore::FileExists() const {
    std::lock_guard lock(_mutex);
    if (_file.empty()) return false;
    std::error_code ec;
    return _writer->IsPending(_file) || std::filesystem::exists(_file, ec);
}

bool SaveStore::KeyExists(const std::string& key) const {
    std::lock_guard lock(_mutex);
    return _data.count(key) != 0;
}

std::optional<nlohmann::json> SaveStore::LoadJson(const std::string& key) const {
    std::lock_guard lock(_mutex);
    auto it = _data.find(key);
    if (it == _data.end()) return std::nullopt;
    // A lazy value may be made right here with the store locked, so its function must not call
    // back into the store.
    return it->second->Get();
}

void SaveStore::SaveJson(const std::string& key, nlohmann::json value) {
    std::lock_guard lock(_mutex);
    _data[key] = std::make_shared<const Part>(std::move(value));
    SubmitLocked();
}

void SaveStore::SaveLazy(const std::string& key, std::function<nlohmann::json()> make) {
    std::lock_guard lock(_mutex);
    _data[key] = std::make_shared<const Part>(std::move(make));
    SubmitLocked();
}

void SaveStore::SaveJson(std::vector<std::pair<std::string, nlohmann::json>> values) {
    std::lock_guard lock(_mutex);
    for (auto& [key, value] : values) _data[key] = std::make_shared<const Part>(std::move(value));
    SubmitLocked();
}

bool SaveStore::Flush() {
    FileWriter* writer = nullptr;
    std::filesystem::path file;
    {
        std::lock_guard lock(_mutex);
        writer = _writer;
        file = _file;
    }
    if (!writer || file.empty()) return true;
    // Waits without the lock, so other threads can load and save meanwhile.
    writer->Flush();
    return !writer->IsPending(file);
}

void SaveStore::MarkCorrupt(const std::string& reason) {
    std::lock_guard lock(_mutex);
    _data.clear();
    std::error_code ec;
    if (!_file.empty() && std::filesystem::exists(std::filesystem::symlink_status(_file, ec))) {
        _readOnly = !MoveAsideCorrupt(_file, reason);
    }
}

void SaveStore::KeepOnly(std::initializer_list<std::string_view> keys) {
    std::lock_guard lock(_mutex);
    // Nothing is submitted here: dropped keys leave the file with the next save.
    std::erase_if(_data, [&](const auto& entry) {
        return std::find(keys.begin(), keys.end(), std::string_view(entry.first)) == keys.end();
    });
}

// Under the lock, so hand-overs reach the writer in the order the saves were made and the last
// one carries the latest value of every key. The writer builds the text from the snapshot.
void SaveStore::SubmitLocked() {
    if (_file.empty() || _readOnly) return;
    auto snapshot = _data;
    _writer->Submit(
        _file,
        [snapshot = std::move(snapshot)] {
            nlohmann::json root = nlohmann::json::object();
            for (const auto& [key, value] : snapshot) root[key] = value->Get();
            // Invalid UTF-8 in a string is replaced, where the default handler would throw and
            // lose the whole write.
            return root.dump(1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
        },
        "save file not written");
}

}  // namespace engine
