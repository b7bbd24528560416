// The simulation's elementary functions, the same bits on every machine.
//
// Each gives the float that the correctly rounded double result rounds to:
// float(RN_double(f(x))), the value the simulation has always stored from
// the C library's double functions, wherever the library rounded correctly.
// The C library's own results differ by processor and by library in the last
// bit now and then, so the tick calls none of them (tools/check_portable.sh).
// Each routine tries a fast double evaluation whose error is bounded, and
// only where that bound straddles a float rounding boundary works again in
// double-double arithmetic. tools/check_float_math.cpp checks every float
// argument (and many pairs for atan2) against GNU MPFR.
//
// A NaN argument gives a quiet NaN with its sign and payload; an invalid
// operation (sin of an infinity, a negative number's root) gives the
// positive default quiet NaN, whatever the processor's own would be.
#pragma once

namespace bb {

float float_sin(float a);
float float_cos(float a);
// Four of each at once: out[i] is float_sin(a[i]) (float_cos(a[i])), bit for bit.
void float_sin4(const float* a, float* out);
void float_cos4(const float* a, float* out);
// float_sin(a) and float_cos(a), bit for bit, for about the price of one.
void float_sincos(float a, float& sine, float& cosine);
float float_tan(float a);
// e^a.
float float_exp(float a);
// a^-1/4, as pow(a, -0.25) gives it: +inf at both zeros, NaN below zero.
float float_pow_minus_quarter(float a);
// The angle of (x, y) in (-pi, pi], with atan2's signed zeros and infinities.
float float_atan2(float y, float x);

} // namespace bb
