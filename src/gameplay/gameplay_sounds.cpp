// The gameplay scene's own sound cues, asked of the mixer each frame: a chime when a traffic light changes,
// the bucket biting into earth and tipping it out, beeps while a parking bay fills and a ding once the
// vehicle is parked.
#include <algorithm>
#include <map>
#include <memory>
#include <set>

#include "gameplay/excavator_bucket.h"
#include "gameplay/parking_point.h"
#include "gameplay/traffic_lights.h"
#include "platform/audio/audio.h"
#include "platform/core/engine.h"
#include "platform/core/run_config.h"
#include "platform/core/scene.h"
#include "platform/core/system.h"

namespace gw {

namespace {

class GameplaySounds : public EngineSystem {
public:
    void OnSceneLoaded(Scene&) override {
        lights_.clear();
        buckets_.clear();
        filling_.clear();
    }

    void OnRender() override {
        Scene& scene = Engine::Get().scene();
        if (scene.name() != "Gameplay") return;
        for (TrafficLights* t : scene.FindAll<TrafficLights>()) {
            auto [it, fresh] = lights_.emplace(t, t->no);
            if (!fresh && it->second != t->no) Audio::PlayOneShot("traffic_light", SoundKind::World, 0.5f);
            it->second = t->no;
        }
        for (ExcavatorBucket* b : scene.FindAll<ExcavatorBucket>()) {
            auto [it, fresh] = buckets_.emplace(b, b->bucketIsFull);
            if (!fresh && it->second != b->bucketIsFull) Audio::PlayOneShot(b->bucketIsFull ? "dig" : "dump");
            it->second = b->bucketIsFull;
        }
        std::set<const ParkingPoint*> filling;
        for (ParkingPoint* p : scene.FindAll<ParkingPoint>())
            if (p->running()) filling.insert(p);
        if (!filling.empty()) Audio::KeepLoop("parking", "parking_beep", SoundKind::World, 0.6f);
        // A bay that was filling and no longer is (it finishes and removes itself) is a parked vehicle.
        const bool parked = std::any_of(filling_.begin(), filling_.end(),
                                        [&](const ParkingPoint* p) { return !filling.count(p); });
        if (parked) Audio::PlayOneShot("parked", SoundKind::Ui);
        filling_ = std::move(filling);
    }

private:
    // Keys only: the objects may be gone by the next frame, so they are compared, never followed.
    std::map<const TrafficLights*, int> lights_;
    std::map<const ExcavatorBucket*, bool> buckets_;
    std::set<const ParkingPoint*> filling_;
};

}  // namespace

REGISTER_SYSTEM(GameplaySounds, 905, [](const RunConfig&) -> std::unique_ptr<EngineSystem> {
    return std::make_unique<GameplaySounds>();
});

}  // namespace gw
