#pragma once
// Decides whether a nickname may be registered: not blank, no white space anywhere (a name
// with a space reads as two names on the ranking board), no control characters, no invisible
// characters (joiners, bidirectional controls, variation selectors, fillers), and at most
// `kMaxCharacters` characters. The refusal texts contain "blank" or "too long", which the game
// turns into its own messages. Uniqueness is not checked here: the accounts table's UNIQUE index
// decides that, so two players racing for one name cannot both win.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace backend {

class NicknameRules {
public:
    static constexpr size_t kMaxCharacters = 20;  // characters (code points) in a nickname

    // The reason to refuse the name, or nothing when it is acceptable. `nickname` is UTF-8.
    static std::optional<std::string> Refusal(std::string_view nickname);
};

}  // namespace backend
