// SPDX-License-Identifier: GPL-3.0-or-later
//
// GoogleTest's main for every test program: the process ends the way the application does,
// without the libraries' static teardown (see core/process_exit.h), since any test that
// touches the store, the scene or the sound may have started Qt Multimedia's sound client.
#include "core/process_exit.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    const int status = RUN_ALL_TESTS();
    korvana::exitWithoutStaticTeardown(status);
}
