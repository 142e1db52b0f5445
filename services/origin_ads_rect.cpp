/*
 * Fits the ad's child rectangle to this component's own rectangle and has the channel's ad manager
 * open or close the ad there. ShowAds works through the instance that Start registered, while
 * HideAds needs none.
 */
#include "services/origin_ads_rect.hpp"

#include <algorithm>

#include "engine/log/log.hpp"
#include "services/jx_ad_manager.hpp"

void OriginAdsRect::ShowAds() {
  if (auto* r = instance()) r->Show();
}

void OriginAdsRect::HideAds() { Jx::ADManager::Instance()->CloseAd(kAdName); }

void OriginAdsRect::Start() {
  instance_ = this;
  if (!rectTrans_) Init();
}

void OriginAdsRect::Init() {
  // A second pass would lower the child by another eighth, since the offset is added to its
  // current position.
  if (rectTrans_) return;
  rectTrans_ = dynamic_cast<engine::RectTransform*>(&transform());
  if (!rectTrans_) {
    engine::Log::Warning("OriginAdsRect " + gameObject().Name() + " is not a UI rectangle");
    return;
  }
  if (!realTrans) {
    engine::Log::Warning("OriginAdsRect " + gameObject().Name() + ": realTrans is not set");
    return;
  }
  // For a rectangle of 400 by 300, a is 300: the child moves down 37.5 and becomes 300 by 168.
  const engine::Rect own = rectTrans_->rect();
  const float a = std::min(own.width, own.height);
  engine::Vec3 p = realTrans->localPosition();
  p.y -= 0.125f * a;
  realTrans->SetLocalPosition(p);
  realTrans->SetSizeWithCurrentAnchors(engine::Axis::Horizontal, a);
  realTrans->SetSizeWithCurrentAnchors(engine::Axis::Vertical, 0.56f * a);
}

void OriginAdsRect::Show() {
  if (!rectTrans_) Init();
  if (realTrans) Jx::ADManager::Instance()->OpenNativeAd(*realTrans, kAdName);
}
