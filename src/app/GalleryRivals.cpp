/*
 * Gives a backend service opened in this process a fixed set of ranked players, as long as it
 * lists no account. For each table entry it signs up an account, then uses the token from that
 * answer to set the nickname and insert the ranked row, so the three requests have to keep this
 * order. One shared check turns a failed answer into the error text and ends the seeding at once.
 * Exceptions thrown on the way end in the same false result, with their text in `error`.
 */
#include "app/GalleryRivals.h"

#include <array>
#include <cstdint>
#include <exception>
#include <random>

#include "backend/BackendService.h"

namespace {

// The table below fills the fields by position, so reordering them would move values to another
// column.
struct Rival {
    const char* nickname;
    // Experience, best area, best unknown area, textbooks, best base-defence wave.
    std::int64_t exp, bestStage, bestUnknownStage, textbooks, bestWave;
};

// Scores spread so each board orders the rivals differently, as real players do.
constexpr std::array<Rival, 12> kRivals{{
    {"철벽수비대", 98'500'000, 212, 41, 96, 38},
    {"새벽사냥꾼", 75'200'000, 240, 35, 120, 22},
    {"좀비헌터", 64'000'000, 187, 52, 74, 45},
    {"마지막생존자", 51'300'000, 175, 28, 88, 31},
    {"야간순찰", 43'900'000, 160, 33, 60, 27},
    {"기지사령관", 38'100'000, 151, 19, 131, 50},
    {"붉은모래", 26'700'000, 133, 24, 47, 16},
    {"강철심장", 19'400'000, 120, 12, 55, 19},
    {"고요한밤", 12'800'000, 98, 9, 33, 11},
    {"방벽", 7'600'000, 76, 6, 21, 8},
    {"탄피줍는자", 3'100'000, 51, 3, 12, 4},
    {"신병", 420'000, 23, 1, 4, 1},
}};

// Each rival's password: random, used once to sign up and never again.
std::string RandomPassword(std::mt19937_64& random) {
    static constexpr char kAlphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    // Both bounds are included and sizeof counts the closing zero: 62 letters and digits give 63,
    // so picks run from 0 to 61.
    std::uniform_int_distribution<std::size_t> pick(0, sizeof(kAlphabet) - 2);
    std::string password(24, ' ');
    for (char& c : password) c = kAlphabet[pick(random)];
    return password;
}

// True means failure, so callers leave at once; on success `error` keeps what it held.
bool Refused(const backend::BackendResponse& response, const char* step, std::string& error) {
    if (response.succeeded()) return false;
    error = std::string("the gallery's rival could not be added (") + step + ": " + response.body.dump() + ")";
    return true;
}

}  // namespace

bool GalleryRivals::Seed(const backend::BackendOptions& options, std::string& error) {
    try {
        backend::BackendService service(options);
        if (Refused(service.Start(), "start", error)) return false;
        // Leaving the service alone counts as success. An answer without `accounts` makes `at`
        // throw and ends in the catch below.
        if (!service.ListAccounts().body.at("accounts").empty()) return true;

        std::mt19937_64 random{std::random_device{}()};
        for (std::size_t i = 0; i < kRivals.size(); ++i) {
            const Rival& rival = kRivals[i];
            // Ids count from 1, so the first entry signs up as gallery-rival-1 and the twelfth as
            // gallery-rival-12.
            const nlohmann::json credentials{{"id", "gallery-rival-" + std::to_string(i + 1)},
                                             {"password", RandomPassword(random)}};
            const backend::BackendResponse signUp = service.SignUpWithPassword(credentials);
            if (Refused(signUp, "sign-up", error)) return false;
            const std::string token = signUp.body.at("token").get<std::string>();
            if (Refused(service.RegisterNickname(token, {{"nickname", rival.nickname}}), "nickname", error)) {
                return false;
            }
            const nlohmann::json row{{"table", backend::BackendService::kTableName},
                                     {"values",
                                      {{"Exp", rival.exp},
                                       {"BestStage", rival.bestStage},
                                       {"BestUnknownStage", rival.bestUnknownStage},
                                       {"TextbookCount", rival.textbooks},
                                       {"BestBaseDefense", rival.bestWave}}}};
            if (Refused(service.InsertOwnRow(token, row), "row", error)) return false;
        }
        return true;
    } catch (const std::exception& failure) {
        error = std::string("the gallery's service cannot be opened: ") + failure.what();
        return false;
    }
}
