#pragma once
// The experience table: entry i is the total experience at which level i + 1 is reached. It is
// read once at creation from the CSV resource named by `expDB` (column "필요 경험치"), before any
// other start-up step needs it. A table without rows, or one whose thresholds fall, is a
// ContentError naming the file.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/Behaviour.h"

class ExpDB : public engine::Behaviour {
public:
    static ExpDB& instance();

    std::string expDB = "ExpDB";
    std::vector<std::int64_t> expList;

    void Awake() override;
};
