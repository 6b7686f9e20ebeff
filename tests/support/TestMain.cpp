#include "app/ZorventApplication.h"

#include <gtest/gtest.h>

// Every test executable runs inside the program's application object: widget tests on the offscreen platform unless the
// environment names another one (the X11 tests run on the private Xvfb).
int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    ZorventApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
