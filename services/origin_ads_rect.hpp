#pragma once
// The UI rectangle the native feed ad "load_msg" is placed in. At its first use it fits its authored child
// rectangle to itself: a square-based strip a wide and 0.56 a high, a / 8 lower, where a is the smaller side of this
// rectangle. Screens open and close the ad through the last started rectangle; without one (or without the child
// rectangle) nothing opens, while closing always goes to the channel's ad manager.
#include "engine/core/gameobject.hpp"
#include "engine/ui/rect_transform.hpp"

class OriginAdsRect : public engine::Behaviour {
  ENGINE_TYPE(OriginAdsRect, engine::Behaviour, "OriginAdsRect")

 public:
  engine::Ref<engine::RectTransform> realTrans;

  ENGINE_FIELDS(realTrans)

 public:
  static constexpr const char* kAdName = "load_msg";

  static OriginAdsRect* instance() { return instance_.Get(); }
  // Opens the feed ad in the registered rectangle, when there is one.
  static void ShowAds();
  // Closes the feed ad.
  static void HideAds();

  // Opens the feed ad in this rectangle (fitting it first when that has not happened yet).
  void Show();
  // Fits realTrans to this rectangle; runs once.
  void Init();
  engine::RectTransform* rectTrans() const { return rectTrans_.Get(); }

 protected:
  void Start() override;

 private:
  static inline engine::Ref<OriginAdsRect> instance_;
  engine::Ref<engine::RectTransform> rectTrans_;
};
