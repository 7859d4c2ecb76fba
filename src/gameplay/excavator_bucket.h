#pragma once
// The excavator's bucket: holding it in the dig volume fills it (a HUD fill image), a full bucket shows
// earth and deepens the pit, bringing the load into the dump volume throws it out onto a heap, and the
// fourth dump completes the digging. Touching the drain pipe then hooks it and the trench lays it. A
// probe under the bucket shows a marker while diggable ground is below.
#include "platform/core/array.h"
#include "platform/core/behaviour.h"
#include "platform/core/link.h"

namespace gw {

class Image;

class ExcavatorBucket : public Behaviour {
public:
    Link<GameObject> rayCastPoint;
    Link<GameObject> point;
    Link<GameObject> imageBucket;
    Link<Image> processImage;
    bool startProcess = false;
    bool bucketIsFull = false;
    bool emptyBucket = false;
    Link<GameObject> dumpObj;
    // 0-3: the heaps, one per dump; 4: the drain pipe beside the pit; 5: the pipe laid in the trench.
    Array<Link<GameObject>> dumpObjOnGround;
    Link<GameObject> particleEffectDust;
    int countDig = 0;
    float scaleUpPlaner1Value = 0.234f;
    float scaleUpPlaner2Value = 0.233f;

    static constexpr int kDigGroundMask = 1 << 11;
    static constexpr float kFillPerStep = 0.007f;

    void OnEnable() override;
    void OnPhysicsStep() override;
    void OnTriggerEnter(Collider& other) override;
    void OnTriggerExit(Collider& other) override;

    Routine ThrowMud();

private:
    void Probe();
    void Fill();
    void DeepenPit();
    void CompleteDigging();
    bool carrying_ = false;  // the drain pipe hangs on the bucket
    // A throw is under way: the earth still shows for its two seconds, but it is one load and one dump.
    bool throwing_ = false;
};

}  // namespace gw
