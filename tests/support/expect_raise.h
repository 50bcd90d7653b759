#ifndef VEXAL_TESTS_SUPPORT_EXPECT_RAISE_H
#define VEXAL_TESTS_SUPPORT_EXPECT_RAISE_H

// Checking that an action raises the library's exception.

#include "orrin_exception.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <exception>

namespace test_support {

// Runs action and checks that it raises orrin::exception with the code and,
// unless message is nullptr, exactly that message. Anything else raised,
// or nothing, is a failure.
template <typename F>
void expectRaise(int32_t code, const char* message, F&& action)
{
    try {
        action();
        ADD_FAILURE() << "nothing was raised, expected code " << code << (message != nullptr ? ": " : "")
                      << (message != nullptr ? message : "");
    } catch (const orrin::exception& e) {
        EXPECT_EQ(code, e.getCode()) << e.what();
        if (message != nullptr) {
            EXPECT_STREQ(message, e.what());
        }
    } catch (const std::exception& e) {
        ADD_FAILURE() << "a foreign exception was raised: " << e.what();
    }
}

} // namespace test_support

#endif
