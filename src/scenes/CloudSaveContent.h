#pragma once
// The cloud-save list as content/cloudsave.json gives it: every progress-store key a cloud load
// restores, with its value type, and the five ranking-board columns marked as ranking keys. Keys
// must be unique, types one of "Int", "String", "Long", "Double", and each board's column must
// be listed as a ranking key of a number type.

#include <vector>

#include "server/ServerManager.h"

class CloudSaveContent {
public:
    // Throws ContentError naming the entry and field when the file breaks one of the rules above.
    static std::vector<SaveElement> Load();
};
