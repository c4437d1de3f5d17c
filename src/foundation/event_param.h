#pragma once
#include <stdexcept>
#include <string_view>

namespace Observer {

// The parameter of a posted event: nothing, an int or a bool. Listeners read it as the kind
// their event carries; reading another kind throws InvalidCastError.
class EventParam {
public:
    enum class Kind { None, Int, Bool };

    constexpr EventParam() = default;
    constexpr EventParam(int value) : kindValue(Kind::Int), intValue(value) {}
    constexpr EventParam(bool value) : kindValue(Kind::Bool), intValue(value ? 1 : 0) {}
    // No silent conversions from chars, longs, floats or enums: box the int or bool explicitly.
    template <class U>
    EventParam(U) = delete;

    constexpr Kind kind() const { return kindValue; }
    constexpr bool HasValue() const { return kindValue != Kind::None; }

    int AsInt() const;
    bool AsBool() const;

    constexpr bool operator==(const EventParam&) const = default;

private:
    Kind kindValue = Kind::None;
    int intValue = 0;
};

std::string_view KindName(EventParam::Kind kind);

// A listener read the parameter as a kind it does not hold.
class InvalidCastError : public std::runtime_error {
public:
    InvalidCastError(EventParam::Kind expected, EventParam::Kind actual);

    const EventParam::Kind expected;
    const EventParam::Kind actual;
};

}  // namespace Observer
