#include "engine/Image.h"

namespace engine {

void Image::SetFillAmount(float amount) {
    // Written this way round so a NaN (a bar of a zero maximum) lands on 0.
    if (!(amount > 0.0f)) {
        fillAmount_ = 0.0f;
    } else {
        fillAmount_ = amount < 1.0f ? amount : 1.0f;
    }
}

}  // namespace engine
