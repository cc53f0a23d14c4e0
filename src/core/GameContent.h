#pragma once
// Where the game's content (scene data, records, tables) is read from, and the strict JSON
// reading that content needs: a missing file, a malformed file or a missing field the game
// cannot run without is a ContentError naming the file and the field, never a silent default.

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

class ContentError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class GameContent {
public:
    // The content folder of this run.
    static void SetDirectory(std::filesystem::path directory);
    static const std::filesystem::path& Directory();

    // The parsed file `name` of the content folder.
    static nlohmann::json LoadJson(std::string_view name);

    // The value at `field` of `object`, converted; `where` names the file and path for errors.
    template <class T>
    static T Required(const nlohmann::json& object, std::string_view field, std::string_view where) {
        const auto it = object.find(field);
        if (it == object.end()) throw ContentError(std::string(where) + ": missing field \"" + std::string(field) + "\"");
        try {
            return it->get<T>();
        } catch (const nlohmann::json::exception&) {
            throw ContentError(std::string(where) + ": field \"" + std::string(field) + "\" has the wrong type");
        }
    }
    // The object at `field` of `object`; `where` names the file and path for the error
    // ("missing section").
    static const nlohmann::json& RequiredSection(const nlohmann::json& object, std::string_view field,
                                                 std::string_view where);
    // The array at `field` of `object`; `where` names the file for the error ("missing list").
    static const nlohmann::json& RequiredList(const nlohmann::json& object, std::string_view field,
                                              std::string_view where);
    // Like Required, but `fallback` when the field is absent.
    template <class T>
    static T Optional(const nlohmann::json& object, std::string_view field, T fallback, std::string_view where) {
        if (!object.contains(field)) return fallback;
        return Required<T>(object, field, where);
    }
};
