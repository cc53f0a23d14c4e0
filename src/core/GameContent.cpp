/*
 * Holds the content folder's path and reads JSON from it, turning a failed read, bad syntax or an
 * absent section into a ContentError. The folder is process-wide state, so SetDirectory must come
 * before the loads that depend on it.
 */
#include "core/GameContent.h"

#include "core/TextFile.h"

namespace {

std::filesystem::path& ContentDirectory() {
    // Relative to the working directory until SetDirectory replaces it.
    static std::filesystem::path directory = "content";
    return directory;
}

}  // namespace

void GameContent::SetDirectory(std::filesystem::path directory) { ContentDirectory() = std::move(directory); }

const std::filesystem::path& GameContent::Directory() { return ContentDirectory(); }

nlohmann::json GameContent::LoadJson(std::string_view name) {
    const std::filesystem::path file = ContentDirectory() / name;
    std::string error;
    const std::optional<std::string> text = TextFile::Read(file, error);
    if (!text) throw ContentError(error);
    try {
        return nlohmann::json::parse(*text);
    } catch (const nlohmann::json::exception& invalid) {
        // A syntax error, and a number beyond the range of a double, which the parser reports
        // apart.
        throw ContentError(file.string() + ": not valid JSON (" + invalid.what() + ")");
    }
}

const nlohmann::json& GameContent::RequiredSection(const nlohmann::json& object, std::string_view field,
                                                   std::string_view where) {
    // On a value that is not an object, find returns end(), so that case is reported as a missing
    // section too.
    const auto it = object.find(field);
    if (it == object.end() || !it->is_object()) {
        throw ContentError(std::string(where) + ": missing section \"" + std::string(field) + "\"");
    }
    return *it;
}

const nlohmann::json& GameContent::RequiredList(const nlohmann::json& object, std::string_view field,
                                                std::string_view where) {
    const auto it = object.find(field);
    if (it == object.end() || !it->is_array()) {
        throw ContentError(std::string(where) + ": missing list \"" + std::string(field) + "\"");
    }
    // The reference points into `object`, which must outlive its use; a temporary from LoadJson
    // has to be stored first.
    return *it;
}
