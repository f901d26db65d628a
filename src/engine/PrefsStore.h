#pragma once
// The preferences store: int and float values under string keys, kept in memory and written to
// its file as {"int": {...}, "float": {...}}. A key holds one type at a time.

#include <filesystem>
#include <map>
#include <memory>
#include <string>

namespace engine {

class FileWriter;

class PrefsStore {
public:
    PrefsStore();
    ~PrefsStore();

    // Loads the file (usually EngineOptions::PrefsFile in the data folder); later writes go there
    // through `writer` (the engine's), or, without one, are written in place. An absent file is an
    // empty store; a bad one (not a regular file, larger than MaxPrefsBytes, nested too deep, not
    // the store's JSON) is moved aside and the store starts empty. Until Open the store lives in memory only.
    void Open(const std::filesystem::path& file, FileWriter* writer = nullptr);

    int GetInt(const std::string& key, int defaultValue = 0) const;
    void SetInt(const std::string& key, int value);
    float GetFloat(const std::string& key, float defaultValue = 0.0f) const;
    void SetFloat(const std::string& key, float value);
    bool HasKey(const std::string& key) const;
    void DeleteKey(const std::string& key);
    void DeleteAll();

    // Call every frame with the unscaled clock: hands changed values to the writer, at most once
    // a second.
    void Update(double unscaledNow);
    // Hands over anything changed and waits until it is on disk (quit, signals). Returns false
    // only when the write failed; the writer keeps the values for the next try.
    bool Flush();
    // Hands over anything changed without waiting (focus loss).
    void Commit();
    // Writes handed over so far.
    int GetWriteCount() const { return _writeCount; }

private:
    struct Value {
        bool IsFloat = false;
        int Int = 0;
        float Float = 0.f;
        std::string Key;  // as the file writes it: quoted, escaped
    };
    Value& Insert(const std::string& key);
    void MarkChanged() { _dirty = true; }
    // Writes the file's text into _text, which was reserved for it: once the keys stand, a write
    // allocates nothing on the main thread.
    void Serialize();
    void Write();

    std::filesystem::path _file;
    std::map<std::string, Value> _values;
    std::string _text;  // the file's text, handed over by copy
    bool _dirty = false;
    int _writeCount = 0;
    // A file that could not be moved aside must not be overwritten: the store stays in memory.
    bool _readOnly = false;
    FileWriter* _writer = nullptr;
    std::unique_ptr<FileWriter> _ownWriter;
    double _lastNow = 0.0;
    double _lastWriteAt = -1.0e300;
};

}  // namespace engine
