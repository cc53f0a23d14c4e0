/*
 * Writes a ranking row's three labels from its fields, and in a clone replaces the label pointers
 * with those the clone map gives for them.
 */
#include "server/RankingItem.h"

#include "core/NumberFormat.h"
#include "engine/Text.h"
#include "server/RankingManager.h"
#include "ui/ScreenRefs.h"

void RankingItem::RemapReferences(const engine::CloneMap& map) {
    t_Rank = map.Map(t_Rank);
    t_Nickname = map.Map(t_Nickname);
    t_Value = map.Map(t_Value);
}

void RankingItem::Refresh() {
    screen::SetText(t_Rank, NumberFormat::Integer(rank));
    screen::SetText(t_Nickname, nickname);
    screen::SetText(t_Value, RankingManager::ValueText(rankingType, value));
}
