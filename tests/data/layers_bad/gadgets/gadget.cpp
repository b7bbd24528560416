#include "math/vector_math.h"
