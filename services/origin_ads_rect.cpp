#include "services/origin_ads_rect.hpp"

void OriginAdsRect::ShowAds() {
  if (auto* r = instance()) r->Show();
}

void OriginAdsRect::HideAds() {
  if (auto* r = instance()) r->Hide();
}

void OriginAdsRect::Start() { instance_ = this; }

void OriginAdsRect::Show() {
  if (realTrans) open_ = true;
}

void OriginAdsRect::Hide() { open_ = false; }
