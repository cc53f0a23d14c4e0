#pragma once
// The other players on the gallery's ranking boards: before the gallery plays, it signs up a
// handful of named accounts on its own embedded service and writes their ranked columns, so
// the pictures of the five boards show filled pages as a player sees them in a live game. It
// knows the boards only through the service's own configuration, and it never touches a
// service that already has accounts, so a folder used for anything else keeps what it holds.

#include "backend/BackendOptions.h"

#include <string>

class GalleryRivals {
public:
    // Adds the rivals to the service `options` names when it has no account yet. False with
    // `error` set when the service cannot be opened or refuses a rival.
    static bool Seed(const backend::BackendOptions& options, std::string& error);
};
