/*
 * Turns the battle JSON into one BattleContent value, section by section. Small helpers each read
 * one kind of piece (a vector, a clip, a set of clips, a weapon), and Load hands them a dotted
 * path so that an error can tell which part of the data is wrong. Nothing is kept between calls,
 * and the first bad field ends the load with an exception, so a caller gets a complete value or
 * none. The defaults in the header's structs do not stand in for a missing required field.
 */
#include "scenes/BattleContent.h"

#include "core/GameContent.h"

namespace {

constexpr const char* kFile = "battle.json";

using Json = nlohmann::json;

// Makes the prefix of an error text: "enemy.clips.run" becomes "battle.json: enemy.clips.run".
std::string Where(const std::string& path) { return std::string(kFile) + ": " + path; }

// The lookup goes by `name`; `path` serves the error text alone. The result is a reference into
// `parent`, so the parsed document must outlive it, which `root` in Load does.
const Json& Section(const Json& parent, const char* name, const std::string& path) {
    return GameContent::RequiredSection(parent, name, Where(path));
}

// Takes a JSON list of exactly three numbers in the order x, y, z; [1, 2] throws. `path` must come
// without the file name, because Where is applied here.
glm::vec3 Vector(const Json& object, const char* field, const std::string& path) {
    const auto values = GameContent::Required<std::vector<float>>(object, field, Where(path));
    if (values.size() != 3) throw ContentError(Where(path) + ": field \"" + field + "\" needs three numbers");
    return glm::vec3(values[0], values[1], values[2]);
}

// Reads the clip under `name` in the given clips section. The key picks the clip's role, while its
// "name" field is the clip's own name, and the two may differ.
engine::AnimationClip Clip(const Json& clips, const char* name, const std::string& path) {
    const Json& clip = Section(clips, name, path);
    const std::string where = Where(path + "." + name);
    engine::AnimationClip result;
    result.name = GameContent::Required<std::string>(clip, "name", where);
    result.length = GameContent::Required<float>(clip, "length", where);
    // Written as a negated test so that a NaN length fails as well as zero and negative ones.
    if (!(result.length > 0.0f)) throw ContentError(where + ": \"length\" must be above 0");
    result.loop = GameContent::Required<bool>(clip, "loop", where);
    result.rootMotionSpeed = GameContent::Optional<float>(clip, "rootMotionSpeed", 0.0f, where);
    // A clip without "events" is valid and gets an empty list. Once an event is listed, it needs
    // both its time and its function name; the events keep the order of the file.
    if (clip.contains("events")) {
        for (const Json& event : clip.at("events")) {
            engine::AnimationEvent parsed;
            parsed.time = GameContent::Required<float>(event, "time", where + ".events");
            parsed.functionName = GameContent::Required<std::string>(event, "function", where + ".events");
            result.events.push_back(std::move(parsed));
        }
    }
    return result;
}

// The four clips are required, so an owner lacking one fails the load. The braces fill BattleClips
// by position: since its members share one type, reordering them in the struct without changing
// this line would swap animations with no compile error.
BattleClips Clips(const Json& owner, const std::string& path) {
    const Json& clips = Section(owner, "clips", path);
    const std::string clipsPath = path + ".clips";
    return BattleClips{Clip(clips, "idle", clipsPath), Clip(clips, "run", clipsPath), Clip(clips, "attack", clipsPath),
                       Clip(clips, "death", clipsPath)};
}

// Vector adds the file name itself and so gets the bare path, while the other reads take the
// finished `where`. Passing `where` to Vector would put the prefix in twice.
WeaponContent Weapon(const Json& owner, const std::string& path) {
    const Json& weapon = Section(owner, "weapon", path);
    const std::string where = Where(path + ".weapon");
    WeaponContent result;
    result.firePoint = Vector(weapon, "firePoint", path + ".weapon");
    result.effectNumber = GameContent::Required<std::int32_t>(weapon, "effectNumber", where);
    result.voiceClips = GameContent::Required<std::vector<std::string>>(weapon, "voiceClips", where);
    return result;
}

}  // namespace

// The order of the sections decides which error is reported first when several are wrong; no
// section depends on values read from another.
BattleContent BattleContent::Load() {
    const Json root = GameContent::LoadJson(kFile);
    BattleContent content;

    const Json& layers = Section(root, "layers", "layers");
    content.enemyLayer = GameContent::Required<int>(layers, "enemy", Where("layers"));
    content.projectileLayer = GameContent::Required<int>(layers, "projectile", Where("layers"));

    const Json& pools = Section(root, "pools", "pools");
    content.enemyPool = GameContent::Required<std::int32_t>(pools, "enemies", Where("pools"));
    content.healthBarPool = GameContent::Required<std::int32_t>(pools, "healthBars", Where("pools"));
    content.coinPool = GameContent::Required<std::int32_t>(pools, "coins", Where("pools"));

    const Json& camera = Section(root, "camera", "camera");
    content.cameraOffset = Vector(camera, "offset", "camera");
    content.cameraMoveSpeed = GameContent::Required<float>(camera, "moveSpeed", Where("camera"));

    const Json& enemy = Section(root, "enemy", "enemy");
    content.enemyAttackDistance = GameContent::Required<float>(enemy, "attackDistance", Where("enemy"));
    content.enemyRotSpeed = GameContent::Required<float>(enemy, "rotSpeed", Where("enemy"));
    content.enemyCostumes = GameContent::Required<std::vector<std::string>>(enemy, "costumes", Where("enemy"));
    // An empty list is a readable value, so it needs its own check. BattleField makes one costume
    // object for each entry, and an empty list would leave the zombie template without a body to
    // show.
    if (content.enemyCostumes.empty()) throw ContentError(Where("enemy") + ": \"costumes\" needs at least one entry");
    const Json& collider = Section(enemy, "collider", "enemy");
    content.enemyColliderRadius = GameContent::Required<float>(collider, "radius", Where("enemy.collider"));
    content.enemyColliderHeight = GameContent::Required<float>(collider, "height", Where("enemy.collider"));
    content.enemyColliderCenter = Vector(collider, "center", "enemy.collider");
    content.enemyMarkerHeight = GameContent::Required<float>(enemy, "markerHeight", Where("enemy"));
    content.enemyClips = Clips(enemy, "enemy");

    const Json& player = Section(root, "player", "player");
    content.playerMaxHp = GameContent::Required<double>(player, "maxHp", Where("player"));
    content.playerAttackRange = GameContent::Required<float>(player, "attackRange", Where("player"));
    content.playerAttackSpeed = GameContent::Required<float>(player, "attackSpeed", Where("player"));
    content.playerRotspeed = GameContent::Required<float>(player, "rotspeed", Where("player"));
    content.playerMoveSpeed = GameContent::Required<float>(player, "moveSpeed", Where("player"));
    content.playerFootstepClips = GameContent::Required<std::vector<std::string>>(player, "footstepClips", Where("player"));
    content.playerClips = Clips(player, "player");
    content.playerWeapon = Weapon(player, "player");

    const Json& adjutant = Section(root, "adjutant", "adjutant");
    const std::string adjutantWhere = Where("adjutant");
    content.adjutantAttackRange = GameContent::Required<float>(adjutant, "attackRange", adjutantWhere);
    content.adjutantAttackSpeed = GameContent::Required<float>(adjutant, "attackSpeed", adjutantWhere);
    content.adjutantRotspeed = GameContent::Required<float>(adjutant, "rotspeed", adjutantWhere);
    content.adjutantMoveSpeed = GameContent::Required<float>(adjutant, "moveSpeed", adjutantWhere);
    content.adjutantZDistance = GameContent::Required<float>(adjutant, "zDistance", adjutantWhere);
    content.adjutantXDistance = GameContent::Required<float>(adjutant, "xDistance", adjutantWhere);
    content.adjutantHome = Vector(adjutant, "homePosition", "adjutant");
    content.adjutantFootstepClips = GameContent::Required<std::vector<std::string>>(adjutant, "footstepClips", adjutantWhere);
    content.adjutantWeapon = Weapon(adjutant, "adjutant");

    const Json& turret = Section(root, "turret", "turret");
    content.turretAttackRange = GameContent::Required<float>(turret, "attackRange", Where("turret"));
    content.turretAttackSpeed = GameContent::Required<float>(turret, "attackSpeed", Where("turret"));
    content.turretPosition = Vector(turret, "position", "turret");
    content.turretHeadHeight = GameContent::Required<float>(turret, "headHeight", Where("turret"));
    content.turretWeapon = Weapon(turret, "turret");

    // The bullets are a list, not a named section, so a missing entry, a value of another type and
    // an empty list are turned away together here.
    const auto bullets = root.find("bullets");
    if (bullets == root.end() || !bullets->is_array() || bullets->empty())
        throw ContentError(Where("bullets") + ": needs at least one bullet");
    for (const Json& bullet : *bullets) {
        const std::string where = Where("bullets");
        BulletContent parsed;
        parsed.index = GameContent::Required<std::int32_t>(bullet, "index", where);
        // BattleField uses the index as a position in a vector after converting it to an unsigned
        // size, where -1 would turn into a huge number.
        if (parsed.index < 0) throw ContentError(where + ": \"index\" must not be negative");
        parsed.name = GameContent::Required<std::string>(bullet, "name", where);
        parsed.speed = GameContent::Required<float>(bullet, "speed", where);
        parsed.radius = GameContent::Required<float>(bullet, "radius", where);
        // Without a "flash" the name stays empty, and BattleField then builds no flash object, so
        // the duration goes unused.
        parsed.flash = GameContent::Optional<std::string>(bullet, "flash", std::string(), where);
        parsed.flashDuration = GameContent::Optional<float>(bullet, "flashDuration", 0.0f, where);
        content.bullets.push_back(std::move(parsed));
    }
    return content;
}
