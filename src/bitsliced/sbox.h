// SubBytes of the bitsliced kernel: the S-box as a Boolean circuit on the
// eight planes of a row, without its affine constant 0x63 (the round keys
// carry it: see key_planes). This is the only definition of the circuit:
// every form of the kernel compiles it, and tools/generate/arm32-asm reads it
// from here to write its 32-bit ARM assembly.
#pragma once

#include <atomic>

#include "bitsliced/vector.h"

namespace mcpi::kernel {
namespace {

// The top linear layer of the S-box circuit below, on the eight planes of
// row r: its inputs u0 .. u7 (u0 is bit 7) and their sums y1 .. y21.
struct TopLayer {
  Vector u7, y1, y2, y3, y4, y5, y6, y7, y8, y9, y10, y11, y12, y13, y14, y15, y16, y17, y18, y19,
      y20, y21;
};

template <typename Row>
MCPI_BITSLICED_INLINE TopLayer top_linear_layer(const Row& at) {
  const Vector u0 = at[7];
  const Vector u1 = at[6];
  const Vector u2 = at[5];
  const Vector u3 = at[4];
  const Vector u4 = at[3];
  const Vector u5 = at[2];
  const Vector u6 = at[1];
  const Vector u7 = at[0];
  TopLayer top;
  top.u7 = u7;
  top.y14 = u3 ^ u5;
  top.y13 = u0 ^ u6;
  top.y9 = u0 ^ u3;
  top.y8 = u0 ^ u5;
  const Vector t0 = u1 ^ u2;
  top.y1 = t0 ^ u7;
  top.y4 = top.y1 ^ u3;
  top.y12 = top.y13 ^ top.y14;
  top.y2 = top.y1 ^ u0;
  top.y5 = top.y1 ^ u6;
  top.y3 = top.y5 ^ top.y8;
  const Vector t1 = u4 ^ top.y12;
  top.y15 = t1 ^ u5;
  top.y20 = t1 ^ u1;
  top.y6 = top.y15 ^ u7;
  top.y10 = top.y15 ^ t0;
  top.y11 = top.y20 ^ top.y9;
  top.y7 = u7 ^ top.y11;
  top.y17 = top.y10 ^ top.y11;
  top.y19 = top.y10 ^ top.y8;
  top.y16 = t0 ^ top.y11;
  top.y21 = top.y13 ^ top.y16;
  top.y18 = u0 ^ top.y16;
  return top;
}

// SubBytes without its affine constant, on the eight planes of row r: the
// circuit of 115 gates (32 of them ANDs) by J. Boyar and R. Peralta, "A new
// combinational logic minimization technique with applications to
// cryptology", SEA 2010, LNCS 6049, with the paper's names: a top linear
// layer, an inversion in GF(2^8) through GF(2^4), and a bottom linear layer.
template <typename Row>
MCPI_BITSLICED_INLINE void sub_bytes_circuit(const Row& at) {
  const auto [u7, y1, y2, y3, y4, y5, y6, y7, y8, y9, y10, y11, y12, y13, y14, y15, y16, y17, y18,
              y19, y20, y21] = top_linear_layer(at);

  // Inversion in GF(2^8), as products in GF(2^4).
  const Vector t2 = y12 & y15;
  const Vector t3 = y3 & y6;
  const Vector t4 = t3 ^ t2;
  const Vector t5 = y4 & u7;
  const Vector t6 = t5 ^ t2;
  const Vector t7 = y13 & y16;
  const Vector t8 = y5 & y1;
  const Vector t9 = t8 ^ t7;
  const Vector t10 = y2 & y7;
  const Vector t11 = t10 ^ t7;
  const Vector t12 = y9 & y11;
  const Vector t13 = y14 & y17;
  const Vector t14 = t13 ^ t12;
  const Vector t15 = y8 & y10;
  const Vector t16 = t15 ^ t12;
  const Vector t17 = t4 ^ t14;
  const Vector t18 = t6 ^ t16;
  const Vector t19 = t9 ^ t14;
  const Vector t20 = t11 ^ t16;
  const Vector t21 = t17 ^ y20;
  const Vector t22 = t18 ^ y19;
  const Vector t23 = t19 ^ y21;
  const Vector t24 = t20 ^ y18;

  const Vector t25 = t21 ^ t22;
  const Vector t26 = t21 & t23;
  const Vector t27 = t24 ^ t26;
  const Vector t28 = t25 & t27;
  const Vector t29 = t28 ^ t22;
  const Vector t30 = t23 ^ t24;
  const Vector t31 = t22 ^ t26;
  const Vector t32 = t31 & t30;
  const Vector t33 = t32 ^ t24;
  const Vector t34 = t23 ^ t33;
  const Vector t35 = t27 ^ t33;
  const Vector t36 = t24 & t35;
  const Vector t37 = t36 ^ t34;
  const Vector t38 = t27 ^ t36;
  const Vector t39 = t29 & t38;
  const Vector t40 = t25 ^ t39;

  const Vector t41 = t40 ^ t37;
  const Vector t42 = t29 ^ t33;
  const Vector t43 = t29 ^ t40;
  const Vector t44 = t33 ^ t37;
  const Vector t45 = t42 ^ t41;

  // The products below need most of the top layer's sums again. If the sums
  // are held in registers all along, they crowd out the inversion's values,
  // which then go to the stack and back on the circuit's longest path.
  // Loading the inputs again and repeating the sums costs twenty exclusive
  // ors off that path, and was measured to be faster; the fence keeps the
  // compiler from reusing the first loads and sums. AArch64's 32 vector
  // registers hold them all, so there the compiler may reuse them, and does.
  // (32-bit ARM runs these gates as assembly with a register allocation of
  // its own: see rounds.h.)
#if !defined(__aarch64__)
  std::atomic_signal_fence(std::memory_order_seq_cst);
#endif
  const TopLayer again = top_linear_layer(at);
  const Vector z0 = t44 & again.y15;
  const Vector z1 = t37 & again.y6;
  const Vector z2 = t33 & again.u7;
  const Vector z3 = t43 & again.y16;
  const Vector z4 = t40 & again.y1;
  const Vector z5 = t29 & again.y7;
  const Vector z6 = t42 & again.y11;
  const Vector z7 = t45 & again.y17;
  const Vector z8 = t41 & again.y10;
  const Vector z9 = t44 & again.y12;
  const Vector z10 = t37 & again.y3;
  const Vector z11 = t33 & again.y4;
  const Vector z12 = t43 & again.y13;
  const Vector z13 = t40 & again.y5;
  const Vector z14 = t29 & again.y2;
  const Vector z15 = t42 & again.y9;
  const Vector z16 = t45 & again.y14;
  const Vector z17 = t41 & again.y8;

  // The bottom linear layer.
  const Vector t46 = z15 ^ z16;
  const Vector t47 = z10 ^ z11;
  const Vector t48 = z5 ^ z13;
  const Vector t49 = z9 ^ z10;
  const Vector t50 = z2 ^ z12;
  const Vector t51 = z2 ^ z5;
  const Vector t52 = z7 ^ z8;
  const Vector t53 = z0 ^ z3;
  const Vector t54 = z6 ^ z7;
  const Vector t55 = z16 ^ z17;
  const Vector t56 = z12 ^ t48;
  const Vector t57 = t50 ^ t53;
  const Vector t58 = z4 ^ t46;
  const Vector t59 = z3 ^ t54;
  const Vector t60 = t46 ^ t57;
  const Vector t61 = z14 ^ t57;
  const Vector t62 = t52 ^ t58;
  const Vector t63 = t49 ^ t58;
  const Vector t64 = z4 ^ t59;
  const Vector t65 = t61 ^ t62;
  const Vector t66 = z1 ^ t63;
  const Vector t67 = t64 ^ t65;
  const Vector s3 = t53 ^ t66;
  at[7] = t59 ^ t63;
  at[6] = t64 ^ s3;
  at[5] = t55 ^ t67;
  at[4] = s3;
  at[3] = t51 ^ t66;
  at[2] = t47 ^ t65;
  at[1] = t56 ^ t62;
  at[0] = t48 ^ t60;
}

}  // namespace
}  // namespace mcpi::kernel
