#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string_view>

namespace ostrel::test {

// True when the tests run in CI, where every tool and package comes from scripts/setup: a test
// that finds one missing means a missing install step, which must not pass as a skip.
inline bool MissingToolFails() {
    const char* ci = std::getenv("CI");
    return ci != nullptr && *ci != '\0' && std::string_view(ci) != "0" &&
           std::string_view(ci) != "false";
}

}  // namespace ostrel::test

// Skips the test for a missing tool, package or test session - or fails it when CI is set.
// The message is streamed: OSTREL_SKIP_MISSING(file << " is not installed").
#define OSTREL_SKIP_MISSING(message)                                                  \
    do {                                                                              \
        if (::ostrel::test::MissingToolFails()) {                                     \
            GTEST_FAIL() << message << " (CI is set: scripts/setup must install it)"; \
        }                                                                             \
        GTEST_SKIP() << message;                                                      \
    } while (false)
