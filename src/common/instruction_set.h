// The one place that picks the vector instructions of the processor-specific
// code, when the program is built: SSE2 on x86-64, NEON on ARM64, and the
// portable code elsewhere and in builds made with KAKOLINK_PORTABLE. On
// x86-64 an AVX2 twin is built as well where the compiler can target it
// (KAKOLINK_AVX2_BUILT, set by the build), and it waits for the processor:
// it is chosen once, at start-up, where the processor has AVX2, unless the
// build pins SSE2 (KAKOLINK_PIN_SSE2).
#pragma once

#if defined(KAKOLINK_PORTABLE)
#define KAKOLINK_USE_SSE2 0
#define KAKOLINK_USE_NEON 0
#elif defined(__SSE2__)
#define KAKOLINK_USE_SSE2 1
#define KAKOLINK_USE_NEON 0
#elif defined(__aarch64__)
#define KAKOLINK_USE_SSE2 0
#define KAKOLINK_USE_NEON 1
#else
#define KAKOLINK_USE_SSE2 0
#define KAKOLINK_USE_NEON 0
#endif

#if KAKOLINK_USE_SSE2 && defined(KAKOLINK_AVX2_BUILT)
#define KAKOLINK_HAS_AVX2_TWIN 1
#else
#define KAKOLINK_HAS_AVX2_TWIN 0
#endif
