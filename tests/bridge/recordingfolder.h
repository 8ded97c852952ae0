#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <stdlib.h>

// A test with a folder of its own for a recording "take.zrec", removed with
// everything in it afterwards.
class RecordingFolder : public testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/zinto-recording-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir = pattern;
        path = dir + "/take.zrec";
    }
    void TearDown() override
    {
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }

    std::string dir;
    std::string path;
};
