#pragma once

#include <vex/runtime/vexexception.h>

#include <gtest/gtest.h>

namespace test {

/// What `action` throws, which must be an `Exception`. The code is 0 when nothing is thrown.
template <class Exception = VEXException, class Action>
VEXException thrownBy(Action action) {
    try {
        action();
    } catch (const VEXException& thrown) {
        EXPECT_TRUE(dynamic_cast<const Exception*>(&thrown))
            << "a " << thrown.getInstanceName() << " where a " << Exception::getClassName() << " was due";
        return thrown;
    }
    return {VEX_HERE, 0};
}

}  // namespace test

/// Expects `statement` to throw an `Exception` with this error code.
#define EXPECT_ERROR(statement, Exception, code) \
    EXPECT_EQ(test::thrownBy<Exception>([&] { statement; }).getError(), code)
