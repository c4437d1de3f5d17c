/*
 * Checks that an event parameter remembers the kind of value it was built from and gives it back
 * only as that kind. Reading it as another kind throws, with no conversion between int and bool.
 */
#include <gtest/gtest.h>

#include <string>

#include "foundation/event_param.h"

using Observer::EventParam;
using Observer::InvalidCastError;
using Kind = EventParam::Kind;

TEST(EventParamTest, ReadsTheBoxedValueAsItsOwnKind) {
    EXPECT_EQ(EventParam(2).AsInt(), 2);
    EXPECT_EQ(EventParam(-7).AsInt(), -7);
    EXPECT_TRUE(EventParam(true).AsBool());
    EXPECT_FALSE(EventParam(false).AsBool());
    EXPECT_FALSE(EventParam().HasValue());
    // Zero and false are real values with a kind of their own, unlike the parameter built from
    // nothing.
    EXPECT_EQ(EventParam(0).kind(), Kind::Int);
    EXPECT_EQ(EventParam(false).kind(), Kind::Bool);
}

TEST(EventParamTest, ReadingAnotherKindThrowsACastErrorNamingBothKinds) {
    struct Case {
        EventParam param;
        // Picks the reader, and with it the expected kind: true calls AsInt, false calls AsBool.
        bool readAsInt;
        Kind actual;
        const char* expectedText;
    };
    const Case cases[] = {
        {EventParam(true), true, Kind::Bool, "expected int, got bool"},
        {EventParam(), true, Kind::None, "expected int, got none"},
        {EventParam(1), false, Kind::Int, "expected bool, got int"},
        {EventParam(), false, Kind::None, "expected bool, got none"},
    };
    for (const Case& c : cases) {
        try {
            if (c.readAsInt)
                (void)c.param.AsInt();
            else
                (void)c.param.AsBool();
            // Reached only when the read did not throw, which would otherwise pass unnoticed.
            ADD_FAILURE() << "no cast error for " << c.expectedText;
        } catch (const InvalidCastError& e) {
            EXPECT_EQ(e.actual, c.actual);
            EXPECT_EQ(e.expected, c.readAsInt ? Kind::Int : Kind::Bool);
            // Searches within the message, so text around the two kind names may vary.
            EXPECT_NE(std::string(e.what()).find(c.expectedText), std::string::npos) << e.what();
        }
    }
}
