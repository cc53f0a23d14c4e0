/*
 * Checks that seeding fills the ranking boards of an empty service and does nothing to one that
 * already has accounts. Seed and the service opened afterwards are given the same options, so they
 * meet in the same database file. The page is then read through the service as a player would read
 * it.
 */
#include "app/GalleryRivals.h"

#include <gtest/gtest.h>

#include "backend/BackendService.h"
#include "support/TempDir.h"

namespace {

constexpr const char* kBestWaveBoard = "5d0c7a3e-4b1f-4e8a-9f21-6a7c1e000005";

// The clock is fixed, so every service opened on the folder sees the same moment.
backend::BackendOptions ServiceIn(const testing_support::TempDir& dir) {
    return {dir.path() / "service.sqlite", std::filesystem::path(OUTPOST_CONTENT_DIR) / "backend-boards.json",
            backend::PasswordLimits::Minimum(), [] { return std::int64_t{1'767'000'000'000}; }};
}

nlohmann::json BestWavePage(backend::BackendService& service) {
    // Reading a page takes a token, so a reader signs up first. It has no score and adds no row.
    // This must come after seeding, because an account would make Seed hold back.
    const auto reader = service.SignUpWithPassword({{"id", "reader"}, {"password", "reader-password"}});
    const std::string token = reader.body.at("token").get<std::string>();
    return service.ReadRankingPage(token, {{"board", kBestWaveBoard}, {"limit", 100}, {"offset", 0}}).body;
}

TEST(GalleryRivalsTest, FillEveryBoardOnceAndLeaveAServiceWithAccountsAlone) {
    testing_support::TempDir dir;
    std::string error;
    ASSERT_TRUE(GalleryRivals::Seed(ServiceIn(dir), error)) << error;
    // The second call finds the accounts of the first and adds nothing, so the page below has 12
    // rows and not 24. Its limit of 100 leaves room for duplicates to show.
    ASSERT_TRUE(GalleryRivals::Seed(ServiceIn(dir), error)) << error;

    backend::BackendService service(ServiceIn(dir));
    const nlohmann::json page = BestWavePage(service);
    ASSERT_EQ(page.at("rows").size(), 12u);
    EXPECT_EQ(page["rows"][0]["nickname"], "기지사령관");
    EXPECT_EQ(page["rows"][0]["score"]["N"], "50");
    EXPECT_EQ(page["rows"][11]["nickname"], "신병");

    testing_support::TempDir played;
    {
        // The inner scope closes this service before Seed opens the same file.
        backend::BackendService own(ServiceIn(played));
        ASSERT_TRUE(own.SignUpWithPassword({{"id", "player"}, {"password", "player-password"}}).succeeded());
    }
    ASSERT_TRUE(GalleryRivals::Seed(ServiceIn(played), error)) << error;
    backend::BackendService untouched(ServiceIn(played));
    EXPECT_TRUE(BestWavePage(untouched).at("rows").empty());
}

}  // namespace
