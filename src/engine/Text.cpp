/*
 * Copies the given characters into the label's own string.
 */
#include "engine/Text.h"

namespace engine {

void Text::SetText(std::string_view text) { text_.assign(text); }

}  // namespace engine
