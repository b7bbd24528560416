// Checks the simulation's maths routines (math/float_math.h) against GNU MPFR:
// each must give float(RN_double(f(x))), the correctly rounded double result
// rounded to float.
//
//   check_float_math [--all | --sample N] [--pairs N] [--only NAME] [--threads N] [--list-hard]
//
// --all tries every one of the 2^32 float arguments of each one-argument
// routine; --sample N tries N of them spread over all bit patterns (the
// default, 2^20). --pairs N tries N random atan2 pairs besides the hard and
// special ones. The C library's double result decides where it lies well
// inside a float rounding interval (allowing it 2^-49 of error, many times
// what it promises); MPFR decides the rest, and every 61st argument anyway,
// so that the shortcut itself is checked (every 4099th with --all). Prints
// the counts; exits 1 on any mismatch.
#include "math/float_math.h"

#include <mpfr.h>

#include <atomic>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

using Mpfr1 = int (*)(mpfr_ptr, mpfr_srcptr, mpfr_rnd_t);

// f(x) for MPFR, correctly rounded to double (subnormals included), then to float.
float mpfr_reference(float y, float x, int which) {
    mpfr_t a, b, r;
    mpfr_inits2(200, a, b, static_cast<mpfr_ptr>(nullptr));
    mpfr_init2(r, 53);
    mpfr_set_flt(a, y, MPFR_RNDN);
    mpfr_set_flt(b, x, MPFR_RNDN);
    mpfr_exp_t emin = mpfr_get_emin(), emax = mpfr_get_emax();
    mpfr_set_emin(-1073);
    mpfr_set_emax(1024);
    int t;
    switch (which) {
    case 0: t = mpfr_sin(r, a, MPFR_RNDN); break;
    case 1: t = mpfr_cos(r, a, MPFR_RNDN); break;
    case 2: t = mpfr_tan(r, a, MPFR_RNDN); break;
    case 3: t = mpfr_exp(r, a, MPFR_RNDN); break;
    case 4: {
        mpfr_t q;
        mpfr_init2(q, 53);
        mpfr_set_d(q, -0.25, MPFR_RNDN);
        t = mpfr_pow(r, a, q, MPFR_RNDN);
        mpfr_clear(q);
        break;
    }
    default: t = mpfr_atan2(r, a, b, MPFR_RNDN); break;
    }
    t = mpfr_subnormalize(r, t, MPFR_RNDN);
    (void)t;
    double d = mpfr_get_d(r, MPFR_RNDN);
    mpfr_set_emin(emin);
    mpfr_set_emax(emax);
    mpfr_clears(a, b, r, static_cast<mpfr_ptr>(nullptr));
    return static_cast<float>(d);
}

double library(float y, float x, int which) {
    switch (which) {
    case 0: return std::sin(static_cast<double>(y));
    case 1: return std::cos(static_cast<double>(y));
    case 2: return std::tan(static_cast<double>(y));
    case 3: return std::exp(static_cast<double>(y));
    case 4: return std::pow(static_cast<double>(y), -0.25);
    default: return std::atan2(static_cast<double>(y), static_cast<double>(x));
    }
}

float ours(float y, float x, int which) {
    switch (which) {
    case 0: return bb::float_sin(y);
    case 1: return bb::float_cos(y);
    case 2: return bb::float_tan(y);
    case 3: return bb::float_exp(y);
    case 4: return bb::float_pow_minus_quarter(y);
    default: return bb::float_atan2(y, x);
    }
}

const char* const Names[] = {"sin", "cos", "tan", "exp", "pow(x,-0.25)", "atan2"};

struct Counts {
    std::atomic<uint64_t> Checked{0}, ByMpfr{0}, Mismatches{0}, Listed{0};
};

// --list-hard: print some arguments that only MPFR could decide.
bool ListHard = false;

bool same(float a, float b) {
    if (a != a || b != b) return (a != a) == (b != b);
    return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b);
}

// Every how many arguments MPFR decides regardless (4099 with --all).
uint64_t CrossCheck = 61;

void check_one(float y, float x, int which, uint64_t index, Counts& c) {
    float got = ours(y, x, which);
    double lib = library(y, x, which);
    float want;
    bool decided = false;
    if (index % CrossCheck != 0 && (lib == 0.0 || std::isinf(lib) || std::isnan(lib))) {
        // Past the double's range, or invalid: no rounding to decide.
        want = static_cast<float>(lib);
        decided = true;
    } else if (index % CrossCheck != 0) {
        double e = std::fabs(lib) * 0x1p-49;
        float f = static_cast<float>(lib);
        if (static_cast<float>(lib - e) == f && static_cast<float>(lib + e) == f &&
            std::fabs(lib) > 0x1p-1000) {
            want = f;
            decided = true;
        }
    }
    if (!decided) {
        want = mpfr_reference(y, x, which);
        c.ByMpfr++;
        bool hard = index % CrossCheck != 0 && std::isfinite(lib) && lib != 0.0;
        if (ListHard && hard && c.Listed++ < 6)
            std::printf("hard %s {%a, %a, %a},\n", Names[which], y, x, want);
    }
    c.Checked++;
    if (!same(got, want)) {
        if (c.Mismatches++ < 20) {
            if (which == 5)
                std::printf("MISMATCH %s(%a, %a): ours %a, correct %a\n", Names[which], y, x, got,
                            want);
            else
                std::printf("MISMATCH %s(%a): ours %a, correct %a\n", Names[which], y, got, want);
        }
    }
}

float from_bits(uint32_t u) {
    return std::bit_cast<float>(u);
}

uint64_t next_random(uint64_t& s) {
    s += 0x9E3779B97F4A7C15ull;
    uint64_t z = s;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

} // namespace

int main(int argc, char** argv) {
    bool all = false;
    uint64_t sample = 1u << 20, pairs = 1u << 20;
    int threads = 2;
    std::string only;
    for (int i = 1; i < argc; i++) {
        std::string a = argv[i];
        if (a == "--all") all = true, CrossCheck = 4099;
        else if (a == "--list-hard") ListHard = true;
        else if (a == "--sample" && i + 1 < argc) sample = std::strtoull(argv[++i], nullptr, 10);
        else if (a == "--pairs" && i + 1 < argc) pairs = std::strtoull(argv[++i], nullptr, 10);
        else if (a == "--threads" && i + 1 < argc) threads = std::atoi(argv[++i]);
        else if (a == "--only" && i + 1 < argc) only = argv[++i];
        else {
            std::fprintf(stderr, "usage: %s [--all | --sample N] [--pairs N] [--only NAME] "
                                 "[--threads N]\n", argv[0]);
            return 2;
        }
    }
    if (threads < 1) threads = 1;
    if (sample < 1) sample = 1;
    bool failed = false;
    for (int which = 0; which < 6; which++) {
        if (!only.empty() && only != Names[which] && !(only == "pow" && which == 4)) continue;
        Counts c;
        std::vector<std::thread> pool;
        if (which < 5) {
            // Every float, or a sample spread over the bit patterns by an odd step.
            uint64_t n = all ? (1ull << 32) : sample;
            uint64_t step = all ? 1 : ((1ull << 32) / n) | 1;
            // n and step end with this block, before the threads are joined.
            for (int t = 0; t < threads; t++)
                pool.emplace_back([&, t, n, step] {
                    for (uint64_t i = t; i < n; i += threads) {
                        uint32_t u = static_cast<uint32_t>(i * step);
                        check_one(from_bits(u), 0.0f, which, i, c);
                    }
                    mpfr_free_cache(); // this thread's constants (pi and the like)
                });
        } else {
            // Special and hard pairs: zeros, infinities, NaNs, the extremes,
            // ratios by a power of two and by an ulp, against one another.
            std::vector<float> special = {0.0f, 1.0f, 0x1p-149f, 0x1p-126f, 0x1.fffffep127f,
                                          INFINITY, NAN, 0x1p-75f, 0x1p75f, 3.0f, 0x1.000002p0f,
                                          0x1.fffffep-1f, 1e-30f, 1e30f, 0.5f};
            size_t base = special.size();
            for (size_t i = 0; i < base; i++) special.push_back(-special[i]);
            uint64_t index = 0;
            for (float y : special)
                for (float x : special) check_one(y, x, which, index++, c);
            for (int t = 0; t < threads; t++)
                pool.emplace_back([&, t] {
                    uint64_t s = 12345 + 977 * t;
                    for (uint64_t i = t; i < pairs; i += threads) {
                        uint64_t r = next_random(s);
                        float y = from_bits(static_cast<uint32_t>(r)),
                              x = from_bits(static_cast<uint32_t>(r >> 32));
                        // A third of the pairs near each other in size, where
                        // the angle lies near the joints of the octants.
                        if (i % 3 == 1) x = y * (1.0f + static_cast<float>(r >> 40) * 0x1p-25f);
                        check_one(y, x, which, i, c);
                    }
                    mpfr_free_cache();
                });
        }
        for (std::thread& t : pool) t.join();
        std::printf("%-13s checked %llu, decided by MPFR %llu, mismatches %llu\n", Names[which],
                    static_cast<unsigned long long>(c.Checked.load()),
                    static_cast<unsigned long long>(c.ByMpfr.load()),
                    static_cast<unsigned long long>(c.Mismatches.load()));
        std::fflush(stdout);
        if (c.Mismatches.load()) failed = true;
    }
    mpfr_free_cache();
    return failed ? 1 : 0;
}
