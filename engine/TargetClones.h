#pragma once

// Compiles a function once per instruction set and lets the loader pick the best for the CPU, so
// a build for baseline x86-64 still uses AVX2 or AVX-512 where they exist. Fused multiply-adds stay
// off in every clone (the engine is built without contraction), so all clones round alike.
#if defined(__x86_64__) && defined(__ELF__)
#define QUENVALE_TARGET_CLONES __attribute__ ((target_clones ("avx512f", "avx2", "default")))
#else
#define QUENVALE_TARGET_CLONES
#endif
