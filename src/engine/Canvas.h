#pragma once
// A canvas is the root of one layer of the user interface. While it is enabled and its object
// is active, the front end draws the UI elements below it, canvases of a higher sort order on
// top of lower ones. It holds no drawing code and no layout: rectangles come from each
// element's RectTransform.

#include "engine/Component.h"

namespace engine {

class Canvas : public Cloneable<Canvas> {
public:
    // Drawn at all: the canvas is enabled and its object is active in the hierarchy.
    bool drawn() const;

    // Canvases with a higher order are drawn over those with a lower one.
    int sortOrder() const { return sortOrder_; }
    void SetSortOrder(int order) { sortOrder_ = order; }

protected:
    void OnAttached() override;
    void OnDetaching() override;

private:
    int sortOrder_ = 0;
};

}  // namespace engine
