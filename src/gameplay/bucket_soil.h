#pragma once
// The soil the bucket really moves. While the bucket fills (at the bucket's own fill pace), the dig
// area's ground under the teeth goes down by what enters the bucket, and the earth drawn in the bucket
// grows with what it holds; a throw drops all of it on the dump area's ground under the bucket, where it
// slides down to a natural slope. Nothing is made or lost: what left the pit is in the bucket or on the
// heaps. The bucket's rules (when it fills, what counts as a dump) stay with ExcavatorBucket, which tells
// this component on its own object.
#include "platform/core/behaviour.h"
#include "platform/core/height_field.h"
#include "platform/core/link.h"
#include "platform/core/math.h"

namespace gw {

class BucketSoil : public Behaviour {
public:
    Link<HeightField> digGround;
    Link<HeightField> dumpGround;
    Link<GameObject> teeth;  // where the bucket bites; the bucket's own object without one
    Link<GameObject> soil;   // the earth drawn in the bucket, its height scaled by what it holds
    float capacity = 0.6f;   // cubic metres in a full bucket
    float digRadius = 0.55f;
    float pitDepth = 1.8f;     // the deepest cut below the dig ground's flat height
    float wallAngle = 55;      // the pit's sides stand this steep
    float reposeAngle = 35;    // a heap's sides
    float throwRadius = 0.45f; // the throw lands on a disc this wide before it slides
    Vec3 soilFullScale{1, 1, 1};
    int settlePasses = 3;      // sliding passes per physics step while a ground is unsettled

    // The bucket's fill grew by this share of a full bucket: that much soil leaves the pit.
    void Take(float fraction);
    // The throw is over: all the bucket holds lands on the dump ground.
    void Throw();

    double held() const { return held_; }
    double dug() const { return dug_; }
    double dumped() const { return dumped_; }

    void OnStart() override;
    void OnPhysicsStep() override;

private:
    void ShowHeld();
    double held_ = 0, dug_ = 0, dumped_ = 0;
};

}  // namespace gw
