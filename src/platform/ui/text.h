#pragma once
// A text label drawn with the UI font at fontSize canvas units.
#include <string>

#include "platform/core/reflect.h"
#include "platform/ui/graphic.h"

namespace gw {

enum class TextAnchor { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight };
REGISTER_ENUM(TextAnchor, UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft,
              LowerCenter, LowerRight)

class Text : public Graphic {
public:
    std::string text;
    int fontSize = 14;
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool bold = false;
    // Lines longer than the rect wrap at word boundaries.
    bool wrap = true;

    void SetText(const std::string& value) { text = value; }
};

}  // namespace gw
