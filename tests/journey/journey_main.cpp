// The journey's tests share one network namespace of their own: entered here, before any
// thread or child exists, so that everything they start meets there.
#include <gtest/gtest.h>

#include "journey.h"
#include "own_network.h"

std::string& vorn::journey::own_network_error() {
    static std::string why;
    return why;
}

int main(int argc, char** argv) {
    vorn::journey::own_network_error() = vorn::testing::enter_own_network();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
