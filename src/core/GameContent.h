#pragma once
// Where the game's content (scene data, records, tables) is read from, and the strict JSON
// reading that content needs: a missing file, a malformed file or a missing field the game
// cannot run without is a ContentError naming the file and the field, never a silent default.

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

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
    // A number must fit the type it is read as (a whole number for an integer, within its
    // range): narrowing it unchecked would silently wrap or be undefined.
    template <class T>
    static T Required(const nlohmann::json& object, std::string_view field, std::string_view where) {
        const auto it = object.find(field);
        if (it == object.end()) throw ContentError(std::string(where) + ": missing field \"" + std::string(field) + "\"");
        try {
            return Converted<T>(*it, field, where);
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

    // A JSON number as the arithmetic type T, or a ContentError when it does not fit T.
    template <class T>
    static T Number(const nlohmann::json& value, std::string_view field, std::string_view where) {
        const auto outOfRange = [&] {
            return ContentError(std::string(where) + ": field \"" + std::string(field) + "\" is out of range");
        };
        if constexpr (std::is_same_v<T, bool>) {
            return value.get<bool>();
        } else if constexpr (std::is_integral_v<T>) {
            if (value.is_number_unsigned()) {
                if (value.get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<T>::max())) {
                    throw outOfRange();
                }
            } else if (value.is_number_integer()) {
                const std::int64_t number = value.get<std::int64_t>();
                if (number < static_cast<std::int64_t>(std::numeric_limits<T>::min()) ||
                    (number > 0 && static_cast<std::uint64_t>(number) >
                                       static_cast<std::uint64_t>(std::numeric_limits<T>::max()))) {
                    throw outOfRange();
                }
            } else {
                throw ContentError(std::string(where) + ": field \"" + std::string(field) +
                                   "\" must be a whole number");
            }
            return value.get<T>();
        } else {
            if (!value.is_number()) return value.get<T>();  // the library's type error
            const double number = value.get<double>();
            if (std::isfinite(number) && std::fabs(number) > static_cast<double>(std::numeric_limits<T>::max())) {
                throw outOfRange();
            }
            return static_cast<T>(number);
        }
    }

private:
    template <class T>
    struct IsVector : std::false_type {};
    template <class U>
    struct IsVector<std::vector<U>> : std::true_type {};

    template <class T>
    static T Converted(const nlohmann::json& value, std::string_view field, std::string_view where) {
        if constexpr (std::is_arithmetic_v<T>) {
            return Number<T>(value, field, where);
        } else if constexpr (IsVector<T>::value && std::is_arithmetic_v<typename T::value_type>) {
            if (!value.is_array()) return value.get<T>();  // the library's type error
            T list;
            list.reserve(value.size());
            for (const nlohmann::json& item : value) list.push_back(Number<typename T::value_type>(item, field, where));
            return list;
        } else {
            return value.get<T>();
        }
    }
};
