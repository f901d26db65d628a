#pragma once
// The editor-set values of the game, read from content/tuning.json: one object per class, one
// key per field ({"CoinData": {"_defaultValue": 25}, ...}). Every read is checked: a missing or
// ill-typed value is recorded with the file, the key and what was expected, and the first such
// error stops the start (exit status 2).

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/Math.h"

class Tuning {
public:
    // Reads and parses the file; false with an error when it cannot.
    bool Load(const std::filesystem::path& file, std::string* error);
    // For tests: tuning from text.
    bool LoadText(const std::string& text, const std::string& fileName, std::string* error);

    float Float(const std::string& cls, const std::string& field);
    // A float that must lie in [min, max].
    float Float(const std::string& cls, const std::string& field, float min, float max);
    int Int(const std::string& cls, const std::string& field, int min = INT32_MIN, int max = INT32_MAX);
    bool Bool(const std::string& cls, const std::string& field);
    std::string String(const std::string& cls, const std::string& field);
    engine::Color Color(const std::string& cls, const std::string& field);
    engine::Vector3 Vector3(const std::string& cls, const std::string& field);
    std::vector<float> FloatList(const std::string& cls, const std::string& field);

    bool HasError() const { return !_error.empty(); }
    // "content/tuning.json: CoinData._defaultValue: expected a number, found a string"
    const std::string& GetError() const { return _error; }

private:
    const nlohmann::json* Find(const std::string& cls, const std::string& field, const char* expected);
    void Fail(const std::string& cls, const std::string& field, const std::string& what);

    nlohmann::json _root;
    std::string _fileName;
    std::string _error;
};
