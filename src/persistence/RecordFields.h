#pragma once
// Field readers shared by the save records: each names the field in its reason when it fails.

#include <string>

#include <nlohmann/json_fwd.hpp>

#include "engine/Math.h"

namespace Map {

// JSON has no infinity or NaN (the library writes null, which no reader takes back): a number
// the game writes is kept within the finite floats, NaN as 0.
float FiniteForFile(float value);
nlohmann::json Vector3ToJson(const engine::Vector3& v);
bool ReadVector3(const nlohmann::json& in, engine::Vector3& out, const std::string& field, std::string* why);
// The record's member `field`: present and of the right kind. Numbers must stay finite as floats.
bool ReadBool(const nlohmann::json& record, const char* field, bool& out, std::string* why);
bool ReadFloat(const nlohmann::json& record, const char* field, float& out, std::string* why);
bool ReadInt(const nlohmann::json& record, const char* field, int& out, std::string* why);
// Member `field` of an object; fails with a reason when `record` is not an object or lacks it.
const nlohmann::json* Member(const nlohmann::json& record, const char* field, std::string* why);

}  // namespace Map
