#pragma once
// The save store: typed values under string keys in one JSON object file (SaveFile.es3). Every
// save rewrites the whole file atomically with the latest value of every key. Safe to call from
// the main thread and one worker at once.

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace engine {

class SaveStore {
public:
    static constexpr const char* FileName = "SaveFile.es3";

    // Loads the file (usually `<data>/SaveFile.es3`); later saves go there. A file that does not
    // parse or is not an object is moved aside and the store starts empty. Until Open the store
    // lives in memory only.
    void Open(const std::filesystem::path& file);

    // Whether the file is on disk now.
    bool FileExists() const;
    bool KeyExists(const std::string& key) const;

    template <class T>
    void Save(const std::string& key, const T& value) {
        SaveJson(key, nlohmann::json(value));
    }
    // nullopt when the key is absent or its value does not convert to T.
    template <class T>
    std::optional<T> Load(const std::string& key) const {
        std::optional<nlohmann::json> value = LoadJson(key);
        if (!value) return std::nullopt;
        try {
            return value->get<T>();
        } catch (const nlohmann::json::exception&) {
            return std::nullopt;
        }
    }

    std::optional<nlohmann::json> LoadJson(const std::string& key) const;
    // Stores the value and rewrites the file; a failed write is reported on stderr and the value
    // stays in memory for the next save or Flush.
    void SaveJson(const std::string& key, nlohmann::json value);
    // Rewrites the file if the last write failed. Returns false when that write fails again.
    bool Flush();

    // For a check above the store that finds saved data of the wrong shape: the file is moved
    // aside under a new name and the store starts empty.
    void MarkCorrupt(const std::string& reason);

private:
    bool WriteLocked();

    mutable std::mutex _mutex;
    std::filesystem::path _file;
    nlohmann::json _data = nlohmann::json::object();
    bool _pendingWrite = false;
    // A bad file that could not be moved aside is never overwritten: saves stay in memory.
    bool _readOnly = false;
};

}  // namespace engine
