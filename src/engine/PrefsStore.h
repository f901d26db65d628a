#pragma once
// The preferences store: int and float values under string keys, kept in memory and written to
// prefs.json as {"int": {...}, "float": {...}}. A key holds one type at a time.

#include <filesystem>
#include <map>
#include <string>

namespace engine {

class PrefsStore {
public:
    static constexpr const char* FileName = "prefs.json";

    // Loads the file (usually `<data>/prefs.json`); later writes go there. An absent file is an
    // empty store; a bad one is moved aside and the store starts empty. Until Open the store
    // lives in memory only.
    void Open(const std::filesystem::path& file);

    int GetInt(const std::string& key, int defaultValue = 0) const;
    void SetInt(const std::string& key, int value);
    float GetFloat(const std::string& key, float defaultValue = 0.0f) const;
    void SetFloat(const std::string& key, float value);
    bool HasKey(const std::string& key) const;
    void DeleteKey(const std::string& key);
    void DeleteAll();

    // Call every frame with the unscaled clock: writes changed values, at most once a second.
    void Update(double unscaledNow);
    // Writes now if anything changed since the last write (quit, focus loss, signals). Returns
    // false only when a write was needed and failed; the values stay in memory for the next try.
    bool Flush();

private:
    void MarkChanged() { _dirty = true; }
    bool Write();

    std::filesystem::path _file;
    std::map<std::string, int> _ints;
    std::map<std::string, float> _floats;
    bool _dirty = false;
    // A file that could not be moved aside must not be overwritten: the store stays in memory.
    bool _readOnly = false;
    bool _lastWriteFailed = false;
    double _lastNow = 0.0;
    double _lastWriteAt = -1.0e300;
};

}  // namespace engine
