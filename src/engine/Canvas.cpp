#include "engine/Canvas.h"

namespace engine {

bool Canvas::drawn() const { return isActiveAndEnabled(); }

}  // namespace engine
