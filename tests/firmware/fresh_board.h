#ifndef FRESH_BOARD_H
#define FRESH_BOARD_H

#include <gtest/gtest.h>

#include "Zinto.h"
#include "arduino_host.h"

// Each test starts on a board just powered up: the host stand-in reset and
// the global runtime as it is before setup().
class FreshBoard : public ::testing::Test {
protected:
    void SetUp() override
    {
        arduino_host::reset();
        Zinto = Zinto_();
    }
};

#endif
