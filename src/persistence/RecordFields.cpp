/*
 * Turns record values into JSON and reads them back with every kind and range checked. A reader
 * first gets its field through a shared lookup, then checks its kind, and sets the caller's value
 * only after that. A failure puts one reason in the caller's string and comes back as false, so a
 * whole record can be refused with a message that names the field.
 */
#include "persistence/RecordFields.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

namespace Map {

namespace {

// Always returns false, so a caller can store its reason and leave in one statement. A null `why`
// drops the reason.
bool Fail(std::string* why, const std::string& reason) {
    if (why) *why = reason;
    return false;
}

// A float that single precision can hold: 1e39 parses as a finite double and becomes infinite here.
bool ToFiniteFloat(const nlohmann::json& value, float& out) {
    if (!value.is_number()) return false;
    const float f = value.get<float>();
    if (!std::isfinite(f)) return false;
    out = f;
    return true;
}

}  // namespace

float FiniteForFile(float value) {
    // NaN is tested first because clamp would hand it back unchanged: every comparison with NaN is
    // false. Infinity becomes the largest float of its sign.
    if (std::isnan(value)) return 0.f;
    return std::clamp(value, -std::numeric_limits<float>::max(), std::numeric_limits<float>::max());
}

nlohmann::json Vector3ToJson(const engine::Vector3& v) {
    return nlohmann::json{{"x", FiniteForFile(v.x)}, {"y", FiniteForFile(v.y)}, {"z", FiniteForFile(v.z)}};
}

// The result points into `record` and is valid only while that record lives unchanged. On null the
// reason is already set, so callers just return false.
const nlohmann::json* Member(const nlohmann::json& record, const char* field, std::string* why) {
    if (!record.is_object()) {
        Fail(why, std::string("expected an object holding \"") + field + "\", found " + record.type_name());
        return nullptr;
    }
    auto it = record.find(field);
    if (it == record.end()) {
        Fail(why, std::string("\"") + field + "\" is missing");
        return nullptr;
    }
    return &*it;
}

bool ReadVector3(const nlohmann::json& in, engine::Vector3& out, const std::string& field, std::string* why) {
    if (!in.is_object()) return Fail(why, field + ": expected an object with x, y and z, found " + in.type_name());
    const char* axes[] = {"x", "y", "z"};
    for (int i = 0; i < 3; ++i) {
        auto it = in.find(axes[i]);
        if (it == in.end()) return Fail(why, field + "." + axes[i] + " is missing");
        // Axes are stored as they pass: a bad z leaves x and y already overwritten in `out`.
        if (!ToFiniteFloat(*it, out[i])) return Fail(why, field + "." + axes[i] + ": expected a finite number");
    }
    return true;
}

bool ReadBool(const nlohmann::json& record, const char* field, bool& out, std::string* why) {
    const nlohmann::json* value = Member(record, field, why);
    if (!value) return false;
    if (!value->is_boolean()) return Fail(why, std::string(field) + ": expected true or false");
    out = value->get<bool>();
    return true;
}

bool ReadFloat(const nlohmann::json& record, const char* field, float& out, std::string* why) {
    const nlohmann::json* value = Member(record, field, why);
    if (!value) return false;
    if (!ToFiniteFloat(*value, out)) return Fail(why, std::string(field) + ": expected a finite number");
    return true;
}

bool ReadInt(const nlohmann::json& record, const char* field, int& out, std::string* why) {
    const nlohmann::json* value = Member(record, field, why);
    if (!value) return false;
    // A whole number written as 3.0 by another tool is still a level.
    const double d = value->is_number() ? value->get<double>() : std::nan("");
    // A value that is no number arrives as NaN and fails here, as do 3.5 (its floor is 3) and
    // 3000000000 (above 2147483647). The range must hold before the cast, which is undefined for a
    // double outside int.
    if (!std::isfinite(d) || d != std::floor(d) || d < std::numeric_limits<int>::min() ||
        d > std::numeric_limits<int>::max())
        return Fail(why, std::string(field) + ": expected a whole number");
    out = static_cast<int>(d);
    return true;
}

}  // namespace Map
