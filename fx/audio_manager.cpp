/*
 * Listens to the saved audio status for as long as the manager lives and passes its two flags on
 * as mute or unmute calls. The same two toggles serve the first application and later changes.
 */
#include "fx/audio_manager.hpp"

#include "engine/audio/audio.hpp"
#include "save/inventory.hpp"

void AudioManager::Setup() {
  auto& status = Inventory::Instance()->audioStatus;
  engine::Ref<AudioManager> self(this);
  _statusChanged = status.OnChange.Add(self, [self](const InventoryRecords::AudioStatus& s) {
    if (AudioManager* m = self.Get()) {
      m->ToggleMuteMusic(s.isMusicMuted);
      m->ToggleMuteSound(s.isSoundMuted);
    }
  });
  // The handler only hears later changes, so the current value is applied by hand.
  ToggleMuteMusic(status.Value().isMusicMuted);
  ToggleMuteSound(status.Value().isSoundMuted);
}

void AudioManager::OnDestroy() {
  // At shutdown the inventory may already be gone.
  if (Inventory::HasInstance()) Inventory::Instance()->audioStatus.OnChange.Remove(_statusChanged);
}

void AudioManager::ToggleMuteMusic(bool mute) {
  if (mute)
    engine::AudioSystem::MuteAllPlaylists();
  else
    engine::AudioSystem::UnmuteAllPlaylists();
}

void AudioManager::ToggleMuteSound(bool mute) {
  if (mute)
    engine::AudioSystem::MuteBus(_soundBusName);
  else
    engine::AudioSystem::UnmuteBus(_soundBusName);
}
