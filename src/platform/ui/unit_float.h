#pragma once
// A float kept within [0, 1] (fill amounts, canvas-group alpha). Reads and writes like a float; every
// write clamps, and NaN reads as 0, so arithmetic like `fill += 0.007f` can never leave the range.
#include <cmath>
#include <string>

#include "platform/core/reflect.h"

namespace gw {

class UnitFloat {
public:
    UnitFloat() = default;
    UnitFloat(float v) { Set(v); }
    UnitFloat& operator=(float v) { Set(v); return *this; }
    UnitFloat& operator+=(float d) { Set(value_ + d); return *this; }
    UnitFloat& operator-=(float d) { Set(value_ - d); return *this; }
    operator float() const { return value_; }
    float value() const { return value_; }

private:
    void Set(float v) { value_ = std::isnan(v) ? 0.0f : (v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v)); }
    float value_ = 0;
};

namespace detail {
// Scene text of a number; throws std::invalid_argument naming what was found.
void UnitFloatFromText(void* field, const std::string& text);
}  // namespace detail

template <>
struct TypeTraits<UnitFloat> {
    static TypeDesc Make() {
        TypeDesc d = MakeScalar<UnitFloat>(FieldKind::Custom, "float 0..1");
        d.fromText = &detail::UnitFloatFromText;
        return d;
    }
};

}  // namespace gw
