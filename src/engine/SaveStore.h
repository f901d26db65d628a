#pragma once
// The save store: typed values under string keys in one JSON object file. Every save hands the
// latest value of every key to the file writer, which replaces the whole file
// atomically; the caller does not wait for the disk. Safe to call from the main thread and one
// worker at once.

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine {

class FileWriter;

class SaveStore {
public:
    SaveStore();
    ~SaveStore();

    // Loads the file (usually EngineOptions::SaveFile in the data folder); later saves go there
    // through `writer` (the engine's), or, without one, are written in place. A file that is not
    // a regular file, is larger than MaxStoreBytes, nests deeper than MaxJsonDepth, does not parse
    // or is not an object is moved aside and the store starts empty. Until Open the store lives in memory only.
    void Open(const std::filesystem::path& file, FileWriter* writer = nullptr);

    // Whether the file is on disk or on its way there.
    bool FileExists() const;
    bool KeyExists(const std::string& key) const;

    template <class T>
    void Save(const std::string& key, const T& value) {
        SaveJson(key, nlohmann::json(value));
    }
    // For large values saved during play: the value is shared, not copied, and turned into JSON
    // by the writer thread, so the main thread pays for neither. It must not change afterwards.
    template <class T>
    void SaveShared(const std::string& key, std::shared_ptr<const T> value) {
        SaveLazy(key, [value = std::move(value)] { return nlohmann::json(*value); });
    }
    // The value is made by `make` when it is first needed (on the writer thread, or by a Load).
    void SaveLazy(const std::string& key, std::function<nlohmann::json()> make);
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
    // Stores the value and hands the whole file to the writer; a failed write is reported on
    // stderr and retried by the writer.
    void SaveJson(const std::string& key, nlohmann::json value);
    // Several keys in one write, so no file on disk ever holds only some of them.
    void SaveJson(std::vector<std::pair<std::string, nlohmann::json>> values);
    // Writes what is still waiting and waits for it. Returns false when the file is not written.
    bool Flush();

    // For a check above the store that finds saved data of the wrong shape: the file is moved
    // aside under a new name and the store starts empty.
    void MarkCorrupt(const std::string& reason);
    // Forgets every key but these: only what the game knows is kept and written back.
    void KeepOnly(std::initializer_list<std::string_view> keys);

private:
    struct Part;
    void SubmitLocked();

    mutable std::mutex _mutex;
    std::filesystem::path _file;
    // Each key's value on its own, so a snapshot for the writer is a copy of pointers.
    std::map<std::string, std::shared_ptr<const Part>> _data;
    FileWriter* _writer = nullptr;
    std::unique_ptr<FileWriter> _ownWriter;
    // A bad file that could not be moved aside is never overwritten: saves stay in memory.
    bool _readOnly = false;
};

}  // namespace engine
