/*
 * Finds a mesh's bounds by scanning its vertices on each call; nothing is cached.
 */
#include "platform/MeshData.h"

#include <limits>

namespace platform {

glm::vec3 MeshData::min() const {
    if (vertices.empty()) return glm::vec3(0.0f);
    glm::vec3 low(std::numeric_limits<float>::max());
    for (const MeshVertex& v : vertices) low = glm::min(low, v.position);
    return low;
}

glm::vec3 MeshData::max() const {
    if (vertices.empty()) return glm::vec3(0.0f);
    // Starts at lowest(), since numeric_limits' min() is the smallest positive float and would
    // hide negative coordinates.
    glm::vec3 high(std::numeric_limits<float>::lowest());
    for (const MeshVertex& v : vertices) high = glm::max(high, v.position);
    return high;
}

}  // namespace platform
