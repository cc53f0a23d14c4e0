#include "platform/UiDrawList.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/Camera.h"
#include "engine/Canvas.h"
#include "engine/FloatingText.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "platform/UiCanvasOrder.h"

namespace platform {

namespace {

constexpr std::string_view kCriticalStyle = "critical";
constexpr std::string_view kFloatingLayerName = "damage numbers";

const char* FillName(engine::Image::FillMethod fill) {
    switch (fill) {
        case engine::Image::FillMethod::Horizontal: return "horizontal";
        case engine::Image::FillMethod::Radial: return "radial";
        case engine::Image::FillMethod::None: break;
    }
    return "none";
}

const char* AlignmentName(engine::Text::Alignment alignment) {
    static constexpr const char* kNames[] = {"upper-left",  "upper-center",  "upper-right",
                                             "middle-left", "middle-center", "middle-right",
                                             "lower-left",  "lower-center",  "lower-right"};
    return kNames[static_cast<int>(alignment)];
}

void AppendFormat(std::string& out, const char* format, auto... values) {
    char buffer[256];
    const int n = std::snprintf(buffer, sizeof buffer, format, values...);
    if (n > 0) out.append(buffer, static_cast<std::size_t>(std::min<int>(n, sizeof buffer - 1)));
}

}  // namespace

UiDrawList::Item& UiDrawList::NextItem() {
    if (static_cast<std::size_t>(count_) == items_.size()) items_.emplace_back();
    Item& item = items_[static_cast<std::size_t>(count_++)];
    item.fill = engine::Image::FillMethod::None;
    item.fillAmount = 1.0f;
    item.text.clear();
    item.bold = false;
    item.outline = glm::vec4(0.0f);
    item.name.clear();
    return item;
}

void UiDrawList::OpenLayer(std::string_view name, int sortOrder) {
    if (static_cast<std::size_t>(layerCount_) == layers_.size()) layers_.emplace_back();
    Layer& layer = layers_[static_cast<std::size_t>(layerCount_++)];
    layer.name.assign(name);
    layer.sortOrder = sortOrder;
    layer.first = count_;
    layer.count = 0;
}

void UiDrawList::CloseLayer() {
    Layer& layer = layers_[static_cast<std::size_t>(layerCount_ - 1)];
    layer.count = count_ - layer.first;
}

void UiDrawList::Capture(const engine::Scene& scene) {
    count_ = 0;
    layerCount_ = 0;
    UiCanvasOrder::Collect(scene, canvases_);
    if (canvases_.empty()) AddFloatingTexts(scene);
    for (std::size_t i = 0; i < canvases_.size(); ++i) {
        const engine::Canvas& canvas = *canvases_[i];
        OpenLayer(canvas.gameObject().name(), canvas.sortOrder());
        Walk(canvas.gameObject());
        CloseLayer();
        if (i == 0) AddFloatingTexts(scene);
    }
}

void UiDrawList::Walk(const engine::GameObject& object) {
    if (!object.activeInHierarchy()) return;
    const auto* rect = object.GetComponent<engine::RectTransform>();
    if (rect != nullptr) {
        const auto* image = object.GetComponent<engine::Image>();
        if (image != nullptr && image->enabled() && image->color().a > 0.0f) {
            Item& item = NextItem();
            item.kind = Item::Kind::Image;
            item.rect = rect->screenRect();
            item.color = image->color();
            item.fill = image->fillMethod();
            item.fillAmount = image->fillAmount();
            item.name.assign(object.name());
        }
        const auto* label = object.GetComponent<engine::Text>();
        if (label != nullptr && label->enabled() && label->color().a > 0.0f && !label->text().empty()) {
            Item& item = NextItem();
            item.kind = Item::Kind::Text;
            item.rect = rect->screenRect();
            item.color = label->color();
            item.text.assign(label->text());
            item.fontSize = static_cast<float>(label->fontSize()) * std::abs(object.transform().lossyScale().y);
            item.bold = label->fontStyle() == engine::Text::FontStyle::Bold;
            item.alignment = label->alignment();
            item.name.assign(object.name());
        }
    }
    for (const engine::Transform* child : object.transform().children()) {
        const engine::GameObject& childObject = child->gameObject();
        if (!UiCanvasOrder::StartsLayer(childObject)) Walk(childObject);
    }
}

void UiDrawList::AddFloatingTexts(const engine::Scene& scene) {
    OpenLayer(kFloatingLayerName, canvases_.empty() ? 0 : canvases_.front()->sortOrder());
    const engine::Camera* camera = scene.mainCamera();
    if (camera != nullptr && camera->isActiveAndEnabled()) {
        for (const engine::FloatingTextSystem::Entry& entry : scene.floatingTexts().entries()) {
            const float alpha = entry.alpha();
            if (alpha <= 0.0f || entry.text.empty()) continue;
            const glm::vec3 screen = camera->WorldToScreenPoint(entry.position());
            if (screen.z <= 0.0f) continue;
            const bool critical = entry.style == kCriticalStyle;
            Item& item = NextItem();
            item.kind = Item::Kind::Text;
            const glm::vec2 point(screen);
            item.rect = {point - kDamageTextBox * 0.5f, point + kDamageTextBox * 0.5f};
            item.color = critical ? kCriticalTextColor : kDamageTextColor;
            item.color.a *= alpha;
            item.text.assign(entry.text);
            item.fontSize = critical ? kCriticalTextSize : kDamageTextSize;
            item.bold = true;
            item.alignment = engine::Text::Alignment::MiddleCenter;
            if (critical) item.outline = kCriticalOutlineColor * glm::vec4(1.0f, 1.0f, 1.0f, alpha);
        }
    }
    CloseLayer();
}

std::string UiDrawList::Dump() const {
    std::string out;
    for (int l = 0; l < layerCount_; ++l) {
        const Layer& layer = layers_[static_cast<std::size_t>(l)];
        AppendFormat(out, "layer %s order=%d\n", layer.name.c_str(), layer.sortOrder);
        for (int i = layer.first; i < layer.first + layer.count; ++i) {
            const Item& item = items_[static_cast<std::size_t>(i)];
            const glm::vec2 a = item.rect.min;
            const glm::vec2 b = item.rect.max;
            const glm::vec4 c = item.color;
            const char* separator = item.name.empty() ? "" : " ";
            if (item.kind == Item::Kind::Image) {
                AppendFormat(out, "  image%s%s (%.0f,%.0f)-(%.0f,%.0f) rgba=%.2f,%.2f,%.2f,%.2f", separator,
                             item.name.c_str(), a.x, a.y, b.x, b.y, c.r, c.g, c.b, c.a);
                if (item.fill != engine::Image::FillMethod::None) {
                    AppendFormat(out, " fill=%s %.2f", FillName(item.fill), item.fillAmount);
                }
            } else {
                AppendFormat(out, "  text%s%s (%.0f,%.0f)-(%.0f,%.0f) rgba=%.2f,%.2f,%.2f,%.2f size=%.0f %s %s",
                             separator, item.name.c_str(), a.x, a.y, b.x, b.y, c.r, c.g, c.b, c.a, item.fontSize,
                             item.bold ? "bold" : "normal", AlignmentName(item.alignment));
                if (item.outline.a > 0.0f) out += " outlined";
                out += " \"" + item.text + "\"";
            }
            out += '\n';
        }
    }
    return out;
}

}  // namespace platform
