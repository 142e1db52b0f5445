#include "ui/announcer.hpp"

namespace Zolt::UI {

void Announcer::Init(const AnnouncerInfo& info) {
  _info = info;
  if (engine::Text* text = label.Get()) {
    text->text = info.text;
    text->enableVertexGradient = true;
    text->colorGradient = info.gradient;
  }
}

void Announcer::Fly() {
  ++_flights;
  if (engine::Text* text = label.Get()) text->gameObject().SetActive(true);
}

}  // namespace Zolt::UI
