/*
 * Parses scene text as a number, allowing blanks after it but refusing other leftovers, empty text
 * and non-finite values; storing it clamps, so 1.5 becomes 1.
 */
#include "platform/ui/unit_float.h"

#include <cstdlib>
#include <stdexcept>

namespace gw::detail {

void UnitFloatFromText(void* field, const std::string& text) {
    const char* begin = text.c_str();
    char* end = nullptr;
    double v = std::strtod(begin, &end);
    while (end && (*end == ' ' || *end == '\n' || *end == '\t' || *end == '\r')) ++end;
    if (end == begin || !end || *end != '\0' || !std::isfinite(v))
        throw std::invalid_argument("expected a number, got " + text);
    *static_cast<UnitFloat*>(field) = static_cast<float>(v);
}

}  // namespace gw::detail
