#pragma once
// The UI rectangle the native feed ad "load_msg" is placed in. Screens open and close the ad through the last
// started rectangle; without one (or without its authored child rectangle) nothing opens.
#include "engine/core/gameobject.hpp"
#include "engine/ui/rect_transform.hpp"

class OriginAdsRect : public engine::Behaviour {
  ENGINE_TYPE(OriginAdsRect, engine::Behaviour, "OriginAdsRect")

 public:
  engine::Ref<engine::RectTransform> realTrans;

  ENGINE_FIELDS(realTrans)

 public:
  static OriginAdsRect* instance() { return instance_.Get(); }
  // Through the registered rectangle, when there is one.
  static void ShowAds();
  static void HideAds();

  void Show();
  void Hide();
  bool IsOpen() const { return open_; }

 protected:
  void Start() override;

 private:
  static inline engine::Ref<OriginAdsRect> instance_;
  bool open_ = false;
};
