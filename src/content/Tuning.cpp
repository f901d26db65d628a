/*
 * Parses a JSON object of objects into _root and serves typed reads from it by class and field.
 * Load hands the file's text to LoadText; after that the getters look values up through Find,
 * check the type and return a zero or empty value when that check fails. Failed reads go through
 * Fail, which keeps the first message in _error, so a caller can read everything and ask HasError
 * once at the end. A failed load is reported through the return value and the error argument and
 * does not set _error, so both have to be checked.
 */
#include "content/Tuning.h"

#include <cmath>
#include <optional>
#include <sstream>

#include "engine/AtomicFile.h"

namespace {

const char* KindOf(const nlohmann::json& v) {
    switch (v.type()) {
        case nlohmann::json::value_t::null: return "null";
        case nlohmann::json::value_t::boolean: return "a boolean";
        case nlohmann::json::value_t::string: return "a string";
        case nlohmann::json::value_t::array: return "a list";
        case nlohmann::json::value_t::object: return "an object";
        // The library stores signed, unsigned and floating-point numbers as separate types; they
        // all end up here.
        default: return "a number";
    }
}

}  // namespace

bool Tuning::Load(const std::filesystem::path& file, std::string* error) {
    std::string why;
    const std::optional<std::string> text = engine::ReadWholeFile(file, engine::MaxContentBytes, &why);
    if (!text) {
        if (error) *error = file.string() + ": " + why;
        return false;
    }
    return LoadText(*text, file.string(), error);
}

bool Tuning::LoadText(const std::string& text, const std::string& fileName, std::string* error) {
    // Set before the checks below so that later read errors name this text. Clearing the old error
    // lets the same object be loaded again.
    _fileName = fileName;
    _error.clear();
    // A message from this check ends the load before the parser runs, and _root keeps its previous
    // value.
    if (std::optional<std::string> deep = engine::JsonTooDeep(text)) {
        if (error) *error = fileName + ": " + *deep;
        return false;
    }
    try {
        _root = nlohmann::json::parse(text);
    } catch (const nlohmann::json::exception& e) {
        if (error) *error = fileName + ": not valid JSON (" + engine::PrintableText(e.what()) + ")";
        return false;
    }
    // _root already holds the new value here, so after this failure lookups find no class and
    // report fields as missing.
    if (!_root.is_object()) {
        if (error) *error = fileName + ": expected an object of classes at the top";
        return false;
    }
    return true;
}

void Tuning::Fail(const std::string& cls, const std::string& field, const std::string& what) {
    // Later failures are often consequences of the first, so only the first is kept.
    if (_error.empty()) _error = _fileName + ": " + engine::PrintableText(cls + "." + field + ": " + what);
}

// An absent class, a class that is not an object and an absent field give the same message. The
// returned pointer leads into _root and is good only until the next load replaces it.
const nlohmann::json* Tuning::Find(const std::string& cls, const std::string& field, const char* expected) {
    auto c = _root.find(cls);
    if (c == _root.end() || !c->is_object()) {
        Fail(cls, field, std::string("missing (expected ") + expected + ")");
        return nullptr;
    }
    auto f = c->find(field);
    if (f == c->end()) {
        Fail(cls, field, std::string("missing (expected ") + expected + ")");
        return nullptr;
    }
    return &*f;
}

float Tuning::Float(const std::string& cls, const std::string& field) {
    const nlohmann::json* v = Find(cls, field, "a number");
    if (!v) return 0.f;
    if (!v->is_number()) {
        Fail(cls, field, std::string("expected a number, found ") + KindOf(*v));
        return 0.f;
    }
    const double d = v->get<double>();
    if (!std::isfinite(d)) {
        Fail(cls, field, "expected a finite number");
        return 0.f;
    }
    return static_cast<float>(d);
}

float Tuning::Float(const std::string& cls, const std::string& field, float min, float max) {
    const float f = Float(cls, field);
    // Skipped once any read has failed, because f may then be just the 0 of a failed read. An
    // out-of-range value is recorded but still returned, whereas Int returns 0.
    if (!HasError() && (f < min || f > max)) {
        std::ostringstream what;
        what << "expected a number from " << min << " to " << max << ", found " << f;
        Fail(cls, field, what.str());
    }
    return f;
}

int Tuning::Int(const std::string& cls, const std::string& field, int min, int max) {
    const nlohmann::json* v = Find(cls, field, "a whole number");
    if (!v) return 0;
    // The test goes by how the number is written: 3 passes, while 3.0 is stored as floating point
    // and gives "expected a whole number, found a number".
    if (!v->is_number_integer()) {
        Fail(cls, field, std::string("expected a whole number, found ") + KindOf(*v));
        return 0;
    }
    // Compared in the wider type before narrowing, so 3000000000 is reported as out of range
    // instead of wrapping into an int.
    const long long i = v->get<long long>();
    if (i < min || i > max) {
        std::ostringstream what;
        what << "expected a whole number from " << min << " to " << max << ", found " << i;
        Fail(cls, field, what.str());
        return 0;
    }
    return static_cast<int>(i);
}

bool Tuning::Bool(const std::string& cls, const std::string& field) {
    const nlohmann::json* v = Find(cls, field, "true or false");
    if (!v) return false;
    if (!v->is_boolean()) {
        Fail(cls, field, std::string("expected true or false, found ") + KindOf(*v));
        return false;
    }
    return v->get<bool>();
}

std::string Tuning::String(const std::string& cls, const std::string& field) {
    const nlohmann::json* v = Find(cls, field, "a string");
    if (!v) return {};
    if (!v->is_string()) {
        Fail(cls, field, std::string("expected a string, found ") + KindOf(*v));
        return {};
    }
    return v->get<std::string>();
}

std::vector<float> Tuning::FloatList(const std::string& cls, const std::string& field) {
    const nlohmann::json* v = Find(cls, field, "a list of numbers");
    std::vector<float> out;
    if (!v) return out;
    if (!v->is_array()) {
        Fail(cls, field, std::string("expected a list of numbers, found ") + KindOf(*v));
        return out;
    }
    for (const auto& e : *v) {
        // The type is tested first because get would throw on a string or a list. One bad element
        // discards the whole list; an empty list is valid.
        if (!e.is_number() || !std::isfinite(e.get<double>())) {
            Fail(cls, field, "expected a list of numbers");
            return {};
        }
        out.push_back(e.get<float>());
    }
    return out;
}

engine::Color Tuning::Color(const std::string& cls, const std::string& field) {
    // A colour is [r, g, b] or [r, g, b, a], each from 0 to 1.
    const std::vector<float> c = FloatList(cls, field);
    // This also sees errors of earlier reads: after any failure every colour comes back as the
    // default, even a well-formed one.
    if (HasError()) return {};
    if (c.size() != 3 && c.size() != 4) {
        Fail(cls, field, "expected a colour [r, g, b] or [r, g, b, a]");
        return {};
    }
    for (float x : c)
        if (x < 0.f || x > 1.f) {
            Fail(cls, field, "expected colour channels from 0 to 1");
            return {};
        }
    // A missing alpha means opaque: [1, 0.5, 0] becomes (1, 0.5, 0, 1).
    return engine::Color{c[0], c[1], c[2], c.size() == 4 ? c[3] : 1.f};
}

engine::Vector3 Tuning::Vector3(const std::string& cls, const std::string& field) {
    const std::vector<float> v = FloatList(cls, field);
    if (HasError()) return {};
    if (v.size() != 3) {
        Fail(cls, field, "expected a vector [x, y, z]");
        return {};
    }
    return {v[0], v[1], v[2]};
}
