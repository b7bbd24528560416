/*
 * Returns the library sine of a, taken through double, plus powf(a, 2).
 */
#include <cmath>
float spin(float a) {
    return static_cast<float>(std::sin(static_cast<double>(a))) + powf(a, 2.0f);
}
