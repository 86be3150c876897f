#include "estimatefile/EstimateOptions.h"
