/*
 * Turns visuals.json into a VisualContent and puts a loaded look on a game object. Load walks the
 * root entry by entry, and the small readers above it do the checking. Each reader takes a JSON
 * node together with a path such as "adjutants.Medic"; the path serves only the error text. Checks
 * that fail here throw ContentError out of Load, so a half-filled VisualContent does not reach the
 * caller.
 */
#include "scenes/VisualContent.h"

#include <array>

#include "core/GameContent.h"
#include "engine/GameObject.h"
#include "engine/Visual.h"

namespace {

constexpr const char* kFile = "visuals.json";
// The adjutant kinds in SoldierType order.
constexpr std::array<const char*, 3> kAdjutantKinds = {"RifleMan", "Medic", "Sniper"};

using Json = nlohmann::json;

std::string Where(const std::string& path) { return std::string(kFile) + ": " + path; }

const Json& Section(const Json& parent, const char* name, const std::string& path) {
    return GameContent::RequiredSection(parent, name, Where(path));
}

// Reads the whole list before checking its length, so a wrong count is refused instead of padded
// or cut. A tint of three numbers fails here for N = 4 rather than becoming a colour with alpha 0.
template <std::size_t N>
glm::vec<N, float> Numbers(const Json& object, const char* field, const std::string& path) {
    const auto values = GameContent::Required<std::vector<float>>(object, field, Where(path));
    if (values.size() != N) {
        throw ContentError(Where(path) + ": field \"" + field + "\" needs " + std::to_string(N) + " numbers");
    }
    glm::vec<N, float> result(0.0f);
    for (std::size_t i = 0; i < N; ++i) result[static_cast<glm::length_t>(i)] = values[i];
    return result;
}

// The key must be there and hold text, while a missing tint leaves the struct's default of four
// ones.
VisualLook Look(const Json& object, const std::string& path) {
    VisualLook look;
    look.key = GameContent::Required<std::string>(object, "key", Where(path));
    if (look.key.empty()) throw ContentError(Where(path) + ": \"key\" is empty");
    if (object.contains("tint")) look.tint = Numbers<4>(object, "tint", path);
    return look;
}

VisualLook LookAt(const Json& root, const char* name) { return Look(Section(root, name, name), name); }

// Each entry's own name becomes its map key and the end of its error path, so a look "A" under
// "bullets" is reported as "bullets.A".
std::map<std::string, VisualLook> Looks(const Json& root, const char* name) {
    std::map<std::string, VisualLook> looks;
    for (const auto& [templateName, look] : Section(root, name, name).items()) {
        looks.emplace(templateName, Look(look, std::string(name) + "." + templateName));
    }
    return looks;
}

}  // namespace

engine::Visual& VisualLook::AttachTo(engine::GameObject& object, const engine::Animator* animator) const {
    auto& visual = object.AddComponent<engine::Visual>(key, tint);
    visual.SetAnimator(animator);
    return visual;
}

VisualContent VisualContent::Load() {
    const Json root = GameContent::LoadJson(kFile);
    VisualContent content;
    content.player = LookAt(root, "player");
    const Json& adjutants = Section(root, "adjutants", "adjutants");
    // The order comes from kAdjutantKinds, not from the file, because the vector is indexed by
    // position: 0 is RifleMan, 1 Medic, 2 Sniper.
    for (const char* kind : kAdjutantKinds) {
        content.adjutants.push_back(Look(Section(adjutants, kind, "adjutants"), std::string("adjutants.") + kind));
    }
    content.zombieCostumes = Looks(root, "zombieCostumes");
    content.bossTint = Numbers<4>(root, "bossTint", "bossTint");
    content.bullets = Looks(root, "bullets");
    content.flashes = Looks(root, "flashes");
    content.turretBase = LookAt(root, "turretBase");
    content.turretHead = LookAt(root, "turretHead");
    content.targetMarker = LookAt(root, "targetMarker");
    content.coin = LookAt(root, "coin");
    content.ground = LookAt(root, "ground");

    const Json& props = GameContent::RequiredList(root, "surroundings", kFile);
    for (std::size_t i = 0; i < props.size(); ++i) {
        const std::string path = "surroundings[" + std::to_string(i) + "]";
        PlacedVisual prop;
        prop.name = GameContent::Required<std::string>(props[i], "name", Where(path));
        prop.look = Look(props[i], path);
        prop.position = Numbers<3>(props[i], "position", path);
        prop.rotationY = GameContent::Optional<float>(props[i], "rotationY", 0.0f, Where(path));
        // Without a scale the prop keeps the struct's 1, 1, 1, just as a missing rotationY gives
        // 0.
        if (props[i].contains("scale")) prop.scale = Numbers<3>(props[i], "scale", path);
        content.surroundings.push_back(std::move(prop));
    }

    const Json& fence = Section(root, "defenceFence", "defenceFence");
    content.fence.look = Look(fence, "defenceFence");
    content.fence.segmentLength = GameContent::Required<float>(fence, "segmentLength", Where("defenceFence"));
    // Written as a negated comparison so that a NaN is refused along with zero and negative
    // lengths.
    if (!(content.fence.segmentLength > 0.0f)) throw ContentError(Where("defenceFence") + ": \"segmentLength\" must be above 0");
    content.fence.min = Numbers<2>(fence, "min", "defenceFence");
    content.fence.max = Numbers<2>(fence, "max", "defenceFence");
    // Both axes must have a real extent; the second component is z. A min of (-5, 2) with a max of
    // (5, 2) is refused because 2 is not below 2.
    if (!(content.fence.min.x < content.fence.max.x && content.fence.min.y < content.fence.max.y)) {
        throw ContentError(Where("defenceFence") + ": \"min\" must lie below \"max\"");
    }
    return content;
}

// The reference points into the caller's map, so it holds only while that map and its entry live.
const VisualLook& VisualContent::Find(const std::map<std::string, VisualLook>& looks, const std::string& name,
                                      const char* list) {
    const auto it = looks.find(name);
    if (it == looks.end()) throw ContentError(Where(list) + ": no look for \"" + name + "\"");
    return it->second;
}
