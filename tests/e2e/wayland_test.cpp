// TBD
#include <gtest/gtest.h>
