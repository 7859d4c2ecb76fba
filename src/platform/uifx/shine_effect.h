#pragma once
// A band of light that sweeps across a UI graphic, then rests, then sweeps again. The effect only keeps
// the band's place; the UI pass asks Intensity() for each point of the graphic it draws.
#include "platform/core/behaviour.h"
#include "platform/core/math.h"

namespace gw {

class ShineEffect : public Behaviour {
public:
    float width = 0.25f;      // band width, as a share of the graphic (0-1)
    float rotation = 135.0f;  // sweep direction in degrees, counter-clockwise from the +x axis
    float softness = 1.0f;    // 0: hard edges, 1: the band fades out over its whole half-width
    float brightness = 1.0f;  // peak added light (0-1)
    float gloss = 1.0f;       // how much of the light is white rather than the graphic's own colour (0-1)
    bool play = false;
    bool loop = false;
    float duration = 1.0f;    // seconds per sweep
    float loopDelay = 0.0f;   // seconds of rest between sweeps

    // Band centre along the sweep: 0 at the start, 1 at the end.
    float location() const { return location_; }
    bool sweeping() const { return play && !resting_; }

    // Added light at a point of the graphic given in 0-1 coordinates (origin bottom-left).
    float Intensity(Vec2 uv) const;

    void Play();
    void Stop();
    void OnFrame() override;

private:
    float location_ = 0;
    double elapsed_ = 0;  // within the current sweep or rest
    bool resting_ = false;
};

}  // namespace gw
