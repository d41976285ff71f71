#include <gtest/gtest.h>
static int dummy3;
