#pragma once
// Short rumbles at the moments of play a thumb should feel: a knock of the driven vehicle, the bucket
// filling full, a pipe hooked and laid, the level complete. They play only when the player has vibration
// on and the device has it (GameSettings::Vibrate).
namespace gw {

enum class RumbleCue { Collision, BucketFull, PipeHooked, PipeLaid, LevelComplete };

// strength 0..1 scales the cue's own strength (a harder knock rumbles more).
void Rumble(RumbleCue cue, float strength = 1);

}  // namespace gw
