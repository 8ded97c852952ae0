#ifndef TABLE_CASES_H
#define TABLE_CASES_H

#include <gtest/gtest.h>

#include <ostream>
#include <string>

// For table-driven tests whose case structs, declared in the test file's
// unnamed namespace, have a `name`: it names the test and the failing case.
namespace {

template <typename Case>
std::string caseName(const ::testing::TestParamInfo<Case> &info)
{
    return info.param.name;
}

template <typename Case>
auto operator<<(std::ostream &out, const Case &c) -> decltype(c.name, out)
{
    return out << c.name;
}

}  // namespace

#endif
