// The maker's origin the test program links (test_mainnet.cpp): tests point
// it at the fake they started.
#pragma once

#include <string>

namespace test_origin
{
extern std::string value;
}
