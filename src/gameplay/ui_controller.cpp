#include "gameplay/ui_controller.h"

#include "platform/core/reflect.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"

namespace gw {

REGISTER_COMPONENT(UIController, instructionPopUp, headingText, instructionText, parkingImage,
                   taskCompletedObj, taskCompletedText, barImage, turnOnLightPanel,
                   switchCameraInstructionPanel, camOptionPanel, levelTime, accountBalance, levelNo,
                   levelStartPanel, lightButton, cameraButton, textObj, vechicleDealerLocationTextObj,
                   storeButton, cashAmount, purchasePopUp, vehicleSwitchButton, vehicleSwitchPanel,
                   gameControls, locationText, productId, vehicleSwitchControlButton, pausePanel);

}  // namespace gw
