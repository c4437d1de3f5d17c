/*
 * Checked reads of an event parameter: a read returns the value only when the stored kind equals
 * the requested one, and otherwise throws an error whose text names both.
 */
#include "foundation/event_param.h"

#include <fmt/format.h>

namespace Observer {

std::string_view KindName(EventParam::Kind kind) {
    switch (kind) {
        case EventParam::Kind::None:
            return "none";
        case EventParam::Kind::Int:
            return "int";
        case EventParam::Kind::Bool:
            return "bool";
    }
    // Reached only by a value outside the enumeration, such as one made by a cast.
    return "unknown";
}

InvalidCastError::InvalidCastError(EventParam::Kind expected, EventParam::Kind actual)
    : std::runtime_error(fmt::format("Invalid cast of event parameter: expected {}, got {}",
                                     KindName(expected), KindName(actual))),
      expected(expected),
      actual(actual) {}

int EventParam::AsInt() const {
    if (kindValue != Kind::Int) throw InvalidCastError(Kind::Int, kindValue);
    return intValue;
}

bool EventParam::AsBool() const {
    if (kindValue != Kind::Bool) throw InvalidCastError(Kind::Bool, kindValue);
    return intValue != 0;
}

}  // namespace Observer
