/*
 * Sinks the middle columns of the soil's height field to the floor height at start, then settles
 * the banks.
 */
#include "gameplay/trench_cut.h"

#include <cmath>

#include "platform/core/height_field.h"
#include "platform/core/reflect.h"

namespace gw {

void TrenchCut::OnStart() {
    HeightField* field = gameObject().GetComponent<HeightField>();
    if (!field || !field->ready()) return;
    // Half the grid's breadth: 41 columns of 0.1 give 40 * 0.1 * 0.5 = 2.0.
    const float middle = static_cast<float>(field->sampleColumns() - 1) * field->cell() * 0.5f;
    // The ends stay closed: the channel runs between the inside rows only.
    for (int j = 1; j + 1 < field->sampleRows(); ++j)
        for (int i = 1; i + 1 < field->sampleColumns(); ++i)
            if (std::fabs(static_cast<float>(i) * field->cell() - middle) <= width * 0.5f)
                field->SetHeight(i, j, floorHeight);
    // At most 200 passes, so a field that stays unsettled cannot hang the start.
    for (int pass = 0; pass < 200 && !field->settled(); ++pass) field->Settle(wallAngle);
}

REGISTER_COMPONENT(TrenchCut, width, floorHeight, wallAngle);

}  // namespace gw
