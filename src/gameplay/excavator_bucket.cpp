/*
 * Runs the excavator bucket's dig-and-dump cycle and its pipe carrying. Digging and dumping
 * contacts only set flags; the physics step then moves the marker, advances the fill, deepens the
 * pit and starts the throw, in that order. A filled bucket shows dumpObj, which is what lets a
 * contact with the dump area ask for a throw; the throw's routine hides it again and counts the
 * load. Four counted loads complete the mission's digging. Pipe contacts are handled at once,
 * outside that step.
 */
#include "gameplay/excavator_bucket.h"

#include <limits>

#include "gameplay/bucket_soil.h"
#include "gameplay/game_play_controller.h"
#include "gameplay/gameplay_rumble.h"
#include "gameplay/practice_level_script.h"
#include "platform/core/log.h"
#include "platform/core/reflect.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/render/mesh_renderer.h"
#include "platform/ui/image.h"

namespace gw {

// Hiding the bucket ends a throw's routine: the load it was throwing stays in the bucket, ready again.
void ExcavatorBucket::OnEnable() {
    throwing_ = false;
}

void ExcavatorBucket::OnPhysicsStep() {
    Probe();
    Fill();
    if (bucketIsFull) DeepenPit();
    if (emptyBucket) {
        // Cleared before the check, so a request made during a throw is dropped, not kept for
        // later.
        emptyBucket = false;
        if (!throwing_) {
            throwing_ = true;
            particleEffectDust->Show();
            StartRoutine(ThrowMud());
        }
    }
    if (countDig >= 4) CompleteDigging();
}

void ExcavatorBucket::Probe() {
    RaycastHit hit;
    if (!Physics::Raycast(rayCastPoint->transform().position(), -Vec3::Up(),
                          std::numeric_limits<float>::infinity(), hit, kDigGroundMask))
        return;  // nothing below: the marker keeps its state
    const std::string& tag = hit.collider->gameObject().tag();
    log::Info("Found an object: {}", tag);
    if (tag == "DigArea") {
        // The marker sits where the bucket would bite.
        point->transform().SetPosition(hit.point);
        point->Show();
        log::Info("Found an object tag: {}", tag);
    } else {
        point->Hide();
    }
}

// Leaving the dig area early keeps the amount reached, so the next entry goes on filling from
// there.
void ExcavatorBucket::Fill() {
    if (!startProcess) return;
    imageBucket->Show();
    Image& image = *processImage;
    const float before = image.fillAmount;
    image.fillAmount += kFillPerStep;
    // What entered the bucket this step came out of the ground under its teeth.
    if (auto* soil = gameObject().GetComponent<BucketSoil>()) soil->Take(image.fillAmount - before);
    if (image.fillAmount == 1.0f) {
        bucketIsFull = true;
        log::Info("bucket is full");
        Rumble(RumbleCue::BucketFull);
        image.fillAmount = 0;
        imageBucket->Hide();
        // Staying in the dig area does not start another load: the flag is set again by a new
        // trigger entry.
        startProcess = false;
    }
}

void ExcavatorBucket::DeepenPit() {
    GamePlayController& g = GamePlayController::instance();
    dumpObj->Show();
    MeshRenderer& plane0 = *g.planers[0];
    MeshRenderer& plane1 = *g.planers[1];
    MeshRenderer& plane2 = *g.planers[2];
    if (!plane2.enabled()) plane2.SetEnabled(true);
    if (!plane1.enabled()) plane1.SetEnabled(true);
    plane0.SetEnabled(false);
    // Both planes take x and z from plane2, so they differ only in height. The increments come
    // after use: the first load gets the starting heights, the second is 0.233 higher on plane1
    // and 0.234 higher on plane2.
    Vec3 s2 = plane2.transform().localScale();
    plane1.transform().SetLocalScale({s2.x, scaleUpPlaner2Value, s2.z});
    plane2.transform().SetLocalScale({s2.x, scaleUpPlaner1Value, s2.z});
    // Makes the pit deepen once per load, not at every step.
    bucketIsFull = false;
    scaleUpPlaner1Value += 0.234f;
    scaleUpPlaner2Value += 0.233f;
}

Routine ExcavatorBucket::ThrowMud() {
    co_await Wait(2);
    if (auto* soil = gameObject().GetComponent<BucketSoil>()) soil->Throw();
    dumpObj->Hide();
    // countDig still holds the number of earlier throws here: the first throw shows object 0, the
    // fourth object 3. The count then becomes 4, and the next physics step completes the digging.
    if (countDig < dumpObjOnGround.count()) dumpObjOnGround[countDig]->Show();
    particleEffectDust->Hide();
    countDig += 1;
    throwing_ = false;
}

void ExcavatorBucket::CompleteDigging() {
    if (!dumpObjOnGround[4]->shown()) dumpObjOnGround[4]->Show();
    log::Info("level completed");
    GamePlayController::instance().currentMission().completed = true;
    if (auto* box = gameObject().GetComponent<BoxCollider>()) box->SetEnabled(false);
    // Back to zero, or the following steps would complete the digging again.
    countDig = 0;
}

void ExcavatorBucket::OnTriggerEnter(Collider& other) {
    const std::string& tag = other.gameObject().tag();
    log::Info("tag on trigger: {}", tag);
    if (tag == "Dig") {
        log::Info("dig area");
        startProcess = true;
    }
    // The earth shows during a throw too: a second contact then is the same load, not a new dump.
    if (tag == "DumpArea" && dumpObj->shown() && !throwing_) emptyBucket = true;
    // Further pipe contacts are ignored until the carried pipe is laid.
    if (tag == "Pipe" && !carrying_) {
        log::Info("Pipe");
        carrying_ = true;
        dumpObjOnGround[4]->Hide();
        PracticeLevelScript& mission = GamePlayController::instance().currentMission();
        mission.parkingObj[2]->Show();
        mission.hooked = true;
        Rumble(RumbleCue::PipeHooked);
    }
    // Only a carried pipe is laid, and only once: an empty bucket in the trench lays nothing.
    if (tag == "UnhookDrainPipeArea" && carrying_) {
        carrying_ = false;
        PracticeLevelScript& mission = GamePlayController::instance().currentMission();
        mission.parkingObj[2]->Hide();
        dumpObjOnGround[5]->Show();
        mission.unHooked = true;
        Rumble(RumbleCue::PipeLaid);
    }
}

void ExcavatorBucket::OnTriggerExit(Collider& other) {
    if (!other.gameObject().CompareTag("Dig")) return;
    startProcess = false;
    log::Info("dig area");
}

REGISTER_COMPONENT(ExcavatorBucket, rayCastPoint, point, imageBucket, processImage, startProcess,
                   bucketIsFull, emptyBucket, dumpObj, dumpObjOnGround, particleEffectDust, countDig,
                   scaleUpPlaner1Value, scaleUpPlaner2Value);

}  // namespace gw
