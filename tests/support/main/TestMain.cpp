// The main of every test program: stored data names its classes, so they are registered first.
#include "tasks/StoredClasses.h"

#include <gmock/gmock.h>

int main(int argc, char** argv) {
    registerStoredClasses();
    ::testing::InitGoogleMock(&argc, argv);
    return RUN_ALL_TESTS();
}
