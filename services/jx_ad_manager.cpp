/*
 * Places the channel's native ad over a UI rectangle and passes ad requests to the platform side
 * when the singleton has one. OpenNativeAd measures the rectangle in canvas units and hands the
 * result to OpenAd. There the platform side receives those numbers unscaled, together with the
 * canvas size; without a platform side they are scaled to screen pixels and logged.
 */
#include "services/jx_ad_manager.hpp"

#include <algorithm>

#include "engine/text/format.hpp"
#include "engine/ui/canvas.hpp"

namespace Jx {

bool ADManager::IsAdReady(const std::string& adName) {
  if (auto* platform = Implementation()) return platform->IsAdReady(adName);
  return true;
}

void ADManager::OpenNativeAd(engine::RectTransform& rect, const std::string& adName) {
  // The nearest canvas may be nested in another one. Position and size are taken against the root
  // canvas, so that both refer to the same full area.
  auto* canvas = rect.GetComponentInParent<engine::Canvas>();
  engine::Canvas* root = canvas ? canvas->rootCanvas() : nullptr;
  if (!root) {
    engine::Log::Warning("ADManager OpenNativeAd: " + rect.gameObject().Name() + " is not under a canvas");
    return;
  }
  const engine::Vec2 winSize = root->rectTransform().rect().size();
  // a rectangle over the whole canvas with its origin at the canvas's bottom left measures the ad's place
  auto* temp = engine::GameObject::CreateWithTransform("temp", "engine.RectTransform", &root->transform());
  auto& measure = static_cast<engine::RectTransform&>(temp->transform());
  measure.SetPivot({0, 0});
  measure.SetAnchors({0, 0}, {0, 0});
  measure.SetAnchoredPosition({0, 0});
  measure.SetLocalScale({1, 1, 1});
  measure.SetSizeDelta(winSize);
  float minX = 0, maxX = 0, minY = 0, maxY = 0;
  bool first = true;
  for (const engine::Vec3& corner : rect.GetWorldCorners()) {
    const engine::Vec3 p = measure.InverseTransformPoint(corner);
    // The first corner seeds the bounds. Starting from zero would stretch the box to the canvas
    // origin: corners between x 200 and 500 would give a width of 500 instead of 300.
    if (first) {
      minX = maxX = p.x;
      minY = maxY = p.y;
      first = false;
    }
    minX = std::min(minX, p.x);
    maxX = std::max(maxX, p.x);
    minY = std::min(minY, p.y);
    maxY = std::max(maxY, p.y);
  }
  engine::Object::Destroy(temp);
  const float width = maxX - minX, height = maxY - minY;
  // Canvas y grows upwards, while the ad's y is the distance from the top edge. With a canvas 1000
  // high and maxY 900, y is 100.
  const float x = minX, y = winSize.y - maxY;
  using engine::text::ToText;
  engine::Log::Info("width:" + ToText(width) + " height:" + ToText(height) + " x:" + ToText(x) + " y:" + ToText(y) +
                    " winWidth:" + ToText(winSize.x) + " winHeight:" + ToText(winSize.y));
  OpenAd(adName, width, height, x, y, winSize.x, winSize.y);
}

void ADManager::OpenAd(const std::string& adName, float width, float height, float x, float y, float winSizeW,
                       float winSizeH) {
  if (auto* platform = Implementation()) {
    platform->OpenAd(adName, width, height, x, y, winSizeW, winSizeH);
    return;
  }
  const float screenW = static_cast<float>(engine::Screen::width());
  const float screenH = static_cast<float>(engine::Screen::height());
  // An empty canvas size gives factor 0 instead of a division by zero. A 1080 pixel screen over a
  // 720 unit canvas gives 1.5, so a width of 300 is logged as 450.
  const float sx = winSizeW > 0 ? screenW / winSizeW : 0;
  const float sy = winSizeH > 0 ? screenH / winSizeH : 0;
  engine::Log::Info(engine::text::Format("winSizeW:{0} winSizeH:{1}", winSizeW, winSizeH));
  engine::Log::Info(engine::text::Format(" w: {0}  h:{1}  x:{2}  y:{3}, {4},{5}", width * sx, height * sy, x * sx,
                                         y * sy, engine::Screen::width(), engine::Screen::height()));
}

void ADManager::CloseAd(const std::string& adName) {
  engine::Log::Info("ADManger CloseAd : " + adName);
  if (auto* platform = Implementation()) platform->CloseAd(adName);
}

}  // namespace Jx
