#include "gameplay/bucket_soil.h"

#include <algorithm>
#include <cmath>

#include "platform/core/height_field.h"
#include "platform/core/log.h"
#include "platform/core/reflect.h"

namespace gw {

void BucketSoil::OnStart() {
    ShowHeld();
}

void BucketSoil::Take(float fraction) {
    HeightField* ground = digGround.get();
    if (!ground || !ground->ready() || !(fraction > 0)) return;
    const Vec3 bite = (teeth ? teeth->transform() : transform()).position();
    const Vec3 at = ground->ToLocal(bite);
    const double want = static_cast<double>(fraction) * std::max(capacity, 0.0f);
    // The bucket holds what the ground gave: short only where the pit is dug out to its floor.
    const double got = ground->Dig(at.x, at.z, digRadius, want, ground->baseHeight - std::fabs(pitDepth));
    held_ += got;
    dug_ += got;
    ShowHeld();
}

void BucketSoil::Throw() {
    HeightField* ground = dumpGround.get();
    if (held_ <= 0) return;
    if (!ground || !ground->ready()) {
        log::Info("soil kept in the bucket: no dump ground");
        ShowHeld();
        return;  // nowhere to put it: it stays in the bucket
    }
    const Vec3 at = ground->ToLocal(transform().position());
    const double placed = ground->Deposit(at.x, at.z, throwRadius, held_);
    log::Info("soil thrown: {:.2f} m3 at {:.1f}, {:.1f} on {}", placed, at.x, at.z, ground->gameObject().path());
    dumped_ += placed;
    held_ -= placed;
    if (held_ < 1e-6) held_ = 0;  // rounding: a few drops, not soil
    ShowHeld();
}

void BucketSoil::OnPhysicsStep() {
    for (HeightField* ground : {digGround.get(), dumpGround.get()}) {
        if (!ground || ground->settled()) continue;
        const float angle = ground == digGround.get() ? wallAngle : reposeAngle;
        for (int pass = 0; pass < settlePasses && !ground->settled(); ++pass) ground->Settle(angle);
    }
}

void BucketSoil::ShowHeld() {
    GameObject* earth = soil.get();
    if (!earth) return;
    const float share = capacity > 0 ? static_cast<float>(held_ / capacity) : 0.0f;
    if (share <= 0.001f) {
        earth->Hide();
        return;
    }
    // Heaped over the rim at most one and a half loads high; a first scoop is already a visible layer.
    const float k = std::clamp(share, 0.15f, 1.5f);
    earth->transform().SetLocalScale({soilFullScale.x, soilFullScale.y * k, soilFullScale.z});
    earth->Show();
}

REGISTER_COMPONENT(BucketSoil, digGround, dumpGround, teeth, soil, capacity, digRadius, pitDepth, wallAngle,
                   reposeAngle, throwRadius, soilFullScale, settlePasses);

}  // namespace gw
