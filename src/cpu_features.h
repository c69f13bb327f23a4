// What the CPU, with the OS it runs under, lets a program execute: the
// instruction set extensions that some kernel needs, asked at run time.
#pragma once

namespace mcpi::cpu {

// Each flag means the extension's instructions run here as they are: on
// x86-64 the AVX ones only where the OS also saves their registers on a
// switch. A flag that no build of this architecture asks stays false.
struct Features {
  bool aes_ni = false;     // x86-64: AESENC and the others of AES-NI
  bool avx = false;        // x86-64: AVX, the VEX encodings
  bool avx2 = false;       // x86-64: AVX2, 256-bit integer vectors
  bool vaes = false;       // x86-64: VAES, AESENC on 256-bit vectors
  bool neon = false;       // ARM: Advanced SIMD (always there on AArch64)
  bool armv8_aes = false;  // AArch64: AESE and AESMC of the Cryptography Extension

  friend constexpr bool operator==(const Features&, const Features&) = default;
};

// Whether `have` holds every feature of `needs`.
constexpr bool has_all(const Features& have, const Features& needs) {
  return (have.aes_ni || !needs.aes_ni) && (have.avx || !needs.avx) && (have.avx2 || !needs.avx2) &&
         (have.vaes || !needs.vaes) && (have.neon || !needs.neon) &&
         (have.armv8_aes || !needs.armv8_aes);
}

// This CPU's features, asked of it on every call (cpuid, or the OS's
// auxiliary vector).
Features detect();

}  // namespace mcpi::cpu
