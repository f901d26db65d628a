/*
 * Turns the JSON text of a level into a LevelFile, or into one error message. A Reader holds that
 * message, and the section functions share it: a failed read records the problem and returns a
 * neutral value such as 0, so several reads can run in a row before Failed() is asked. The
 * sections run in a fixed order, because the tutorial check looks its flowers up among the tiles
 * already read. Everything is collected in a local level and handed to the caller only when no
 * error was recorded.
 */
#include "content/LevelFile.h"

#include <cmath>
#include <initializer_list>
#include <optional>
#include <set>
#include <utility>

#include <nlohmann/json.hpp>

#include "engine/AtomicFile.h"

namespace content {

namespace {

using nlohmann::json;

// The order matters: is_number() is true for integers as well, so they are tested first. 3 gives
// "an integer" and 3.5 "a number".
const char* TypeName(const json& value) {
    if (value.is_null()) return "null";
    if (value.is_boolean()) return "a bool";
    if (value.is_number_integer() || value.is_number_unsigned()) return "an integer";
    if (value.is_number()) return "a number";
    if (value.is_string()) return "a string";
    if (value.is_array()) return "a list";
    return "an object";
}

// Reads one level document, stopping at the first problem; `Where` paths look like
// "tiles[3].type".
class Reader {
public:
    explicit Reader(std::string fileName) : _fileName(std::move(fileName)) {}

    // The text doubles as the failure flag. Fail always puts at least ": " into it, so it cannot
    // stay empty after a failure.
    bool Failed() const { return !_error.empty(); }
    const std::string& GetError() const { return _error; }

    // Keys and strings come from the file: control characters in them are shown escaped.
    void Fail(const std::string& where, const std::string& what) {
        // The first problem wins. Later ones are often only consequences of the neutral value that
        // a failed read returned.
        if (Failed()) return;
        // An empty path is left out together with its colon, giving "x.json: tiles[3].type:
        // missing" for a member and "x.json: not valid JSON..." for the whole document.
        _error = _fileName + ": " + engine::PrintableText((where.empty() ? "" : where + ": ") + what);
    }

    // Places, sizes and speeds of a level are world units: a value beyond this is a typo, and
    // past the largest float it would become infinite.
    static constexpr double Largest = 1e6;
    // Looks at the value as a double, before the callers narrow it to float, so 1e300 is refused
    // while it is still finite. Both limits themselves are allowed.
    bool InRange(const json& n, const std::string& at) {
        const double d = n.get<double>();
        if (std::isfinite(d) && d >= -Largest && d <= Largest) return true;
        Fail(at, "expected a number between -1000000 and 1000000, found " + n.dump());
        return false;
    }

    // The member, or none after recording that it is missing.
    const json* Member(const json& object, const std::string& where, const char* key) {
        // The pointer leads into the parsed document and lives as long as that does. A key whose
        // value is null counts as present, so it is reported later as a wrong type and not as
        // missing.
        auto it = object.find(key);
        if (it == object.end()) {
            Fail(Join(where, key), "missing");
            return nullptr;
        }
        return &*it;
    }

    // Every key of the object must be one of `known`, so a misspelt key is not silently ignored.
    void OnlyKeys(const json& object, const std::string& where, std::initializer_list<const char*> known) {
        // The loop runs on after an unknown key, but Fail keeps only the first one it meets.
        for (auto it = object.begin(); it != object.end(); ++it) {
            bool found = false;
            for (const char* k : known) found = found || it.key() == k;
            if (!found) Fail(Join(where, it.key()), "unknown key");
        }
    }

    bool Object(const json* value, const std::string& where) {
        // A null pointer comes from Member, which has already recorded "missing", so nothing is
        // added here.
        if (!value) return false;
        if (value->is_object()) return true;
        Fail(where, std::string("expected an object, found ") + TypeName(*value));
        return false;
    }

    // Whole numbers are accepted too: 5 reads as 5.0. As 0 is also a valid value, a caller can
    // tell a failure only through Failed().
    float Number(const json& object, const std::string& where, const char* key) {
        const json* value = Member(object, where, key);
        if (!value) return 0.f;
        if (!value->is_number()) {
            Fail(Join(where, key), std::string("expected a number, found ") + TypeName(*value));
            return 0.f;
        }
        if (!InRange(*value, Join(where, key))) return 0.f;
        return value->get<float>();
    }

    // Goes by how the number is written: 3 is taken, while 3.0 parses as a floating-point value
    // and is refused.
    int Integer(const json& value, const std::string& where) {
        if (!value.is_number_integer() && !value.is_number_unsigned()) {
            Fail(where, std::string("expected an integer, found ") + TypeName(value));
            return 0;
        }
        const auto n = value.get<long long>();
        if (n < -100000 || n > 100000) {
            Fail(where, "expected an integer between -100000 and 100000, found " + std::to_string(n));
            return 0;
        }
        return static_cast<int>(n);
    }

    int Integer(const json& object, const std::string& where, const char* key) {
        const json* value = Member(object, where, key);
        return value ? Integer(*value, Join(where, key)) : 0;
    }

    bool Bool(const json& object, const std::string& where, const char* key) {
        const json* value = Member(object, where, key);
        if (!value) return false;
        if (!value->is_boolean()) {
            Fail(Join(where, key), std::string("expected a bool, found ") + TypeName(*value));
            return false;
        }
        return value->get<bool>();
    }

    std::string String(const json& object, const std::string& where, const char* key) {
        const json* value = Member(object, where, key);
        if (!value) return {};
        if (!value->is_string()) {
            Fail(Join(where, key), std::string("expected a string, found ") + TypeName(*value));
            return {};
        }
        return value->get<std::string>();
    }

    // All or nothing: a bad component gives the zero vector, not a half-filled one. The error
    // names the component, as in "camera.position[1]".
    engine::Vector3 Vector3(const json& object, const std::string& where, const char* key) {
        const json* value = Member(object, where, key);
        if (!value) return engine::Vector3(0.f);
        const std::string at = Join(where, key);
        if (!value->is_array() || value->size() != 3) {
            Fail(at, std::string("expected a list of three numbers [x, y, z], found ") + TypeName(*value));
            return engine::Vector3(0.f);
        }
        engine::Vector3 v(0.f);
        for (size_t i = 0; i < 3; ++i) {
            const json& n = (*value)[i];
            if (!n.is_number()) {
                Fail(at + "[" + std::to_string(i) + "]", std::string("expected a number, found ") + TypeName(n));
                return engine::Vector3(0.f);
            }
            if (!InRange(n, at + "[" + std::to_string(i) + "]")) return engine::Vector3(0.f);
            v[static_cast<int>(i)] = n.get<float>();
        }
        return v;
    }

    AxialCoord Coord(const json& value, const std::string& where) {
        if (!value.is_array() || value.size() != 2) {
            Fail(where, std::string("expected axial coordinates [q, r], found ") + TypeName(value));
            return {};
        }
        // Braces evaluate their items from left to right, so with two bad entries the error names
        // [0].
        return AxialCoord{Integer(value[0], where + "[0]"), Integer(value[1], where + "[1]")};
    }

    // Top-level members have an empty parent path and show as a bare key: "" and "name" give
    // "name", "tiles[3]" and "type" give "tiles[3].type".
    static std::string Join(const std::string& where, const std::string& key) {
        return where.empty() ? key : where + "." + key;
    }

private:
    std::string _fileName;
    std::string _error;
};

// The match is exact, so "hive" is refused. Null is returned on failure but is a legal type as
// well, which is why the caller has to ask Failed() afterwards.
Hex::HexType ReadType(Reader& reader, const json& tile, const std::string& where) {
    const std::string name = reader.String(tile, where, "type");
    if (reader.Failed()) return Hex::HexType::Null;
    if (name == "Null") return Hex::HexType::Null;
    if (name == "Flower") return Hex::HexType::Flower;
    if (name == "Hive") return Hex::HexType::Hive;
    reader.Fail(where + ".type", "expected one of \"Null\", \"Flower\", \"Hive\", found \"" + name + "\"");
    return Hex::HexType::Null;
}

// Q 2 and R -1 give "[2, -1]", the form in which the file writes the tutorial's flowers.
std::string CoordText(AxialCoord c) {
    // Appended, as GCC 12 warns falsely about "literal" + std::string at -O2.
    std::string out("[");
    out.append(std::to_string(c.Q)).append(", ").append(std::to_string(c.R)).append("]");
    return out;
}

void ReadTiles(Reader& reader, const json& root, LevelFile& level) {
    const json* tiles = reader.Member(root, "", "tiles");
    if (!tiles) return;
    if (!tiles->is_array() || tiles->empty()) {
        reader.Fail("tiles", std::string("expected a list of at least one tile, found ") +
                                 (tiles->is_array() ? "an empty list" : TypeName(*tiles)));
        return;
    }
    // Coordinates met so far. If tiles[0] and tiles[4] both have q 0 and r 0, the second insert
    // fails and the error reads "tiles[4]: a second tile at [0, 0]".
    std::set<std::pair<int, int>> seen;
    bool openedHive = false;
    for (size_t i = 0; i < tiles->size() && !reader.Failed(); ++i) {
        const std::string where = "tiles[" + std::to_string(i) + "]";
        const json& item = (*tiles)[i];
        if (!reader.Object(&item, where)) return;
        reader.OnlyKeys(item, where, {"q", "r", "type", "opened"});
        LevelTile tile;
        tile.Coord.Q = reader.Integer(item, where, "q");
        tile.Coord.R = reader.Integer(item, where, "r");
        tile.Type = ReadType(reader, item, where);
        tile.Opened = reader.Bool(item, where, "opened");
        // Asked before the tile is used: a failed q or r came back as 0, and the broken tile would
        // otherwise be listed as one at column or row 0.
        if (reader.Failed()) return;
        if (!seen.insert({tile.Coord.Q, tile.Coord.R}).second) {
            reader.Fail(where, "a second tile at " + CoordText(tile.Coord));
            return;
        }
        // A closed hive does not count. Several opened ones are accepted, as the flag only records
        // that there is at least one.
        openedHive = openedHive || (tile.Type == Hex::HexType::Hive && tile.Opened);
        level.Tiles.push_back(tile);
    }
    if (!reader.Failed() && !openedHive) reader.Fail("tiles", "no opened tile of type \"Hive\": the map needs its hive");
}

void ReadCamera(Reader& reader, const json& root, LevelFile& level) {
    const json* camera = reader.Member(root, "", "camera");
    if (!reader.Object(camera, "camera")) return;
    reader.OnlyKeys(*camera, "camera", {"position", "rotation", "flightTarget", "flightOffset", "flightSpeed"});
    level.CameraPosition = reader.Vector3(*camera, "camera", "position");
    level.CameraRotation = reader.Vector3(*camera, "camera", "rotation");
    level.FlightTarget = reader.Vector3(*camera, "camera", "flightTarget");
    level.FlightOffset = reader.Vector3(*camera, "camera", "flightOffset");
    level.FlightSpeed = reader.Number(*camera, "camera", "flightSpeed");
    // Skipped after a failure, when the speed may be just the neutral 0. The test is on the stored
    // float, so a tiny value such as 1e-50, which passes the range check but rounds to 0, is
    // refused here too.
    if (!reader.Failed() && !(level.FlightSpeed > 0.f))
        reader.Fail("camera.flightSpeed", "expected a number above 0, found " + std::to_string(level.FlightSpeed));
}

void ReadBounds(Reader& reader, const json& root, LevelFile& level) {
    const json* bounds = reader.Member(root, "", "panBounds");
    if (!reader.Object(bounds, "panBounds")) return;
    reader.OnlyKeys(*bounds, "panBounds", {"minX", "maxX", "minZ", "maxZ"});
    level.MinX = reader.Number(*bounds, "panBounds", "minX");
    level.MaxX = reader.Number(*bounds, "panBounds", "maxX");
    level.MinZ = reader.Number(*bounds, "panBounds", "minZ");
    level.MaxZ = reader.Number(*bounds, "panBounds", "maxZ");
    // The comparisons below need four real values. A neutral 0 in place of a failed one could make
    // a sound pair look reversed.
    if (reader.Failed()) return;
    // Equal bounds pass, pinning the camera to a single x: 5 and 5 are fine, 6 and 5 are not. The
    // zoom limits below are stricter and must differ.
    if (level.MinX > level.MaxX) reader.Fail("panBounds", "minX is above maxX");
    if (level.MinZ > level.MaxZ) reader.Fail("panBounds", "minZ is above maxZ");

    const json* zoom = reader.Member(root, "", "zoom");
    if (!reader.Object(zoom, "zoom")) return;
    reader.OnlyKeys(*zoom, "zoom", {"min", "max"});
    level.ZoomOutMin = reader.Number(*zoom, "zoom", "min");
    level.ZoomOutMax = reader.Number(*zoom, "zoom", "max");
    if (!reader.Failed() && !(level.ZoomOutMin < level.ZoomOutMax)) reader.Fail("zoom", "min is not below max");
}

// The lesson's two flowers must be opened nodes of this map, so the hints have something to
// point at on a fresh map.
void ReadTutorial(Reader& reader, const json& root, LevelFile& level) {
    level.IsTutor = reader.Bool(root, "", "tutorial");
    if (reader.Failed()) return;
    // Looked up directly and not through Member, because the list may be absent when "tutorial" is
    // false. TutorFlowers then keeps its default coordinates. A list that is present gets the full
    // check even if the level is no tutorial.
    auto it = root.find("tutorialFlowers");
    if (it == root.end()) {
        if (level.IsTutor) reader.Fail("tutorialFlowers", "missing (a tutorial level names its two flowers)");
        return;
    }
    if (!it->is_array() || it->size() != 2) {
        reader.Fail("tutorialFlowers", std::string("expected a list of two axial coordinates, found ") +
                                           (it->is_array() ? "a list of " + std::to_string(it->size()) : TypeName(*it)));
        return;
    }
    for (size_t i = 0; i < 2 && !reader.Failed(); ++i) {
        const std::string where = "tutorialFlowers[" + std::to_string(i) + "]";
        const AxialCoord coord = reader.Coord((*it)[i], where);
        if (reader.Failed()) return;
        // Searches the tiles read earlier, so this function has to run after ReadTiles.
        const LevelTile* tile = level.FindTile(coord);
        if (!tile)
            reader.Fail(where, "no tile at " + CoordText(coord));
        else if (tile->Type == Hex::HexType::Null || !tile->Opened)
            reader.Fail(where, "the tile at " + CoordText(coord) + " is not an opened flower or hive");
        level.TutorFlowers[i] = coord;
    }
    // Both entries may be valid on their own and still be the same tile, which would leave the
    // lesson with one flower.
    if (!reader.Failed() && level.TutorFlowers[0] == level.TutorFlowers[1])
        reader.Fail("tutorialFlowers", "both name the tile at " + CoordText(level.TutorFlowers[0]));
}

}  // namespace

// Walks the list from the front and returns the first match. The pointer leads into Tiles, so
// adding or removing tiles can invalidate it.
const LevelTile* LevelFile::FindTile(AxialCoord coord) const {
    for (const LevelTile& tile : Tiles)
        if (tile.Coord == coord) return &tile;
    return nullptr;
}

bool ParseLevelFile(const std::string& text, const std::string& fileName, LevelFile& level, std::string* error) {
    Reader reader(fileName);
    json root;
    // Nesting depth is judged on the raw text, before json::parse builds a tree from it. A text
    // refused here is never parsed.
    if (std::optional<std::string> deep = engine::JsonTooDeep(text)) {
        reader.Fail("", *deep);
        if (error) *error = reader.GetError();
        return false;
    }
    try {
        root = json::parse(text);
    } catch (const json::exception& e) {
        // "[json.exception.parse_error.101] parse error at line 3, column 5: ..." without its tag.
        const std::string what = e.what();
        // The tag spells it "parse_error" with an underscore, so the search skips it and finds the
        // readable part. Other exceptions, such as the one for a number too large for a double,
        // lack these words and keep their full text.
        const size_t at = what.find("parse error");
        reader.Fail("", "not valid JSON: " + (at == std::string::npos ? what : what.substr(at)));
    }
    // Filled in place of the caller's level, which therefore never sees a partly read file.
    LevelFile read;
    if (!reader.Failed() && !root.is_object())
        reader.Fail("", std::string("expected an object at the top, found ") + TypeName(root));
    // After a parse failure root is still null, and this check keeps the section functions away
    // from it. Between sections there is no check: once one has failed, the later ones may still
    // run, but their errors are dropped.
    if (!reader.Failed()) {
        reader.OnlyKeys(root, "", {"name", "tiles", "camera", "panBounds", "zoom", "tutorial", "tutorialFlowers"});
        read.Name = reader.String(root, "", "name");
        ReadTiles(reader, root, read);
        ReadCamera(reader, root, read);
        ReadBounds(reader, root, read);
        ReadTutorial(reader, root, read);
    }
    if (reader.Failed()) {
        if (error) *error = reader.GetError();
        return false;
    }
    // The only write to the caller's level. `error` is not touched on success, so its old text
    // stays.
    level = std::move(read);
    return true;
}

// A file that cannot be read has no Reader yet, so the path is put before the reason by hand. From
// there on the path serves as the source name, and both kinds of error start alike.
bool LoadLevelFile(const std::filesystem::path& file, LevelFile& level, std::string* error) {
    std::string why;
    const std::optional<std::string> text = engine::ReadWholeFile(file, engine::MaxContentBytes, &why);
    if (!text) {
        if (error) *error = file.string() + ": " + why;
        return false;
    }
    return ParseLevelFile(*text, file.string(), level, error);
}

// Gives coordinates only, whether or not a level has tiles there. For [2, -1] the list is [3, -1],
// [3, -2], [2, -2], [1, -1], [1, 0], [2, 0]. Entries three places apart lie on opposite sides, so
// a change of order would break that pairing.
std::array<AxialCoord, 6> AxialNeighbours(AxialCoord c) {
    return {AxialCoord{c.Q + 1, c.R}, AxialCoord{c.Q + 1, c.R - 1}, AxialCoord{c.Q, c.R - 1},
            AxialCoord{c.Q - 1, c.R}, AxialCoord{c.Q - 1, c.R + 1}, AxialCoord{c.Q, c.R + 1}};
}

}  // namespace content
