#pragma once
// One row of the ranking screen: a place on a board with the player's nickname and the value
// the board ranks, and the three labels that show them. The ranking screen clones rows from a
// template and fills the fields; the row only writes its labels from them. It neither reads the
// service nor decides which rows exist.

#include <cstdint>
#include <string>

#include "engine/Behaviour.h"

namespace engine {
class Text;
}

class RankingItem : public engine::Cloneable<RankingItem, engine::Behaviour> {
public:
    std::int32_t rank = 0;
    std::string nickname;
    std::int32_t value = 0;        // a level on the level board, the ranked number on the others
    std::int32_t rankingType = 0;  // a RankingManager::RankingType value

    engine::Text* t_Rank = nullptr;
    engine::Text* t_Nickname = nullptr;
    engine::Text* t_Value = nullptr;

    void RemapReferences(const engine::CloneMap& map) override;

    // Writes the labels from the fields; the value reads as its board shows it.
    void Refresh();
};
