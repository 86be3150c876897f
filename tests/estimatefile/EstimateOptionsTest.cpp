#include "estimatefile/EstimateOptions.h"

#include <gtest/gtest.h>
