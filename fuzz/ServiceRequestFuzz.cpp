// Sends an arbitrary request to the service as the wire would: the first line names the
// operation, the second the token ("own" for the fuzzing player's, "none", or the text itself),
// the rest is the body. "@inDate@" in the body stands for the player's row and "@other@" for
// another player's. Every answer must be a status the service knows with a body that serialises,
// never a 500, and after each request the other player's row, nickname and rank must be
// exactly as they were. A request that signed the fuzzing player out is followed by a new
// player, so "own" keeps reaching the signed-in operations.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "backend/BackendService.h"
#include "backend/RequestBody.h"
#include "backend/ServiceOperations.h"

namespace {

constexpr int64_t kFixedNow = 1714564800000;  // 2024-05-01T12:00:00.000Z: tokens never lapse
constexpr const char* kBoards = R"({"boards": {"0b6f1c2a-1111-4a2b-9c3d-000000000001": "Exp"}})";

// The service on its temporary folder, removed with everything in it when the process ends.
struct World {
    ~World() {
        service.reset();
        if (!dir.empty()) std::filesystem::remove_all(dir);
    }

    std::filesystem::path dir;
    std::unique_ptr<backend::BackendService> service;
    std::string ownToken;
    std::string ownInDate;
    int ownPlayers = 1;  // the fuzzing players made so far, each after the last signed out
    std::string otherToken;
    std::string otherInDate;
    std::string otherView;  // what the other player reads of his own
};

std::string Line(std::string_view& text) {
    const size_t end = text.find('\n');
    const std::string line(text.substr(0, end));
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    return line;
}

void Replace(std::string& text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
}

std::string Player(backend::BackendService& service, const std::string& name, std::string& inDate) {
    const std::string token =
        service.SignUpWithPassword({{"id", name}, {"password", "password1"}}).body.value("token", "");
    service.RegisterNickname(token, {{"nickname", name}});
    inDate = service.InsertOwnRow(token, {{"table", "character"}, {"values", {{"Exp", 7}, {"Gold", name + "-gold"}}}})
                 .body.value("inDate", "");
    if (token.empty() || inDate.empty()) std::abort();
    return token;
}

std::string OwnView(backend::BackendService& service, const std::string& token) {
    // The account's place on a board is not its own: it moves when another score passes it. Its
    // name and score on the board are its own.
    nlohmann::json rank = service.ReadOwnRank(token, {{"board", "0b6f1c2a-1111-4a2b-9c3d-000000000001"}}).body;
    if (rank.contains("rows") && rank["rows"].is_array()) {
        for (nlohmann::json& row : rank["rows"]) {
            if (row.is_object()) row.erase("rank");
        }
    }
    return service.ReadAccount(token).body.dump() + service.ReadOwnRows(token, {{"table", "character"}}).body.dump() +
           rank.dump();
}

// Sets the world up in place on first use, so its folder is made and removed exactly once.
World& TheWorld() {
    static World world;
    if (world.service) return world;
    std::string pattern = (std::filesystem::temp_directory_path() / "outpost-fuzz-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    world.dir = pattern;
    std::ofstream(world.dir / "boards.json") << kBoards;
    backend::BackendOptions options;
    options.databaseFile = world.dir / "backend.sqlite";
    options.boardsFile = world.dir / "boards.json";
    options.passwordLimits = backend::PasswordLimits::Minimum();
    options.clock = [] { return kFixedNow; };
    world.service = std::make_unique<backend::BackendService>(options);
    world.ownToken = Player(*world.service, "fuzzer", world.ownInDate);
    world.otherToken = Player(*world.service, "bystander", world.otherInDate);
    world.otherView = OwnView(*world.service, world.otherToken);
    return world;
}

bool IsKnownStatus(int status) {
    switch (status) {
        // 429: the fuzzer's own sign-up and sign-in flood meets the per-address limit.
        case 200: case 400: case 401: case 403: case 404: case 409: case 429: return true;
        default: return false;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    World& world = TheWorld();
    std::string_view input(reinterpret_cast<const char*>(data), size);
    const backend::ServiceOperation* operation = backend::FindServiceOperation(Line(input));
    if (operation == nullptr) return 0;
    std::string token = Line(input);
    if (token == "own") token = world.ownToken;
    if (token == "none") token.clear();
    std::string body(input);
    Replace(body, "@inDate@", world.ownInDate);
    Replace(body, "@other@", world.otherInDate);

    nlohmann::json request;
    backend::BackendResponse answer;
    if (auto refusal = backend::RequestBody::Parse(body, operation->takesRequest, request)) {
        answer = *refusal;
    } else {
        answer = operation->call(*world.service, token, request);
    }
    if (!IsKnownStatus(answer.status)) std::abort();
    // The answer goes on the wire as text; a body that cannot be written is a 500 there.
    answer.body.dump();
    if (OwnView(*world.service, world.otherToken) != world.otherView) std::abort();
    if (world.service->TokenAlive(world.ownToken).status != 200) {
        std::string name = "fuzzer";
        name += std::to_string(++world.ownPlayers);
        world.ownToken = Player(*world.service, name, world.ownInDate);
    }
    return 0;
}
