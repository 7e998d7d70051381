// Constant tables of the DXT encoder, built at compile time from the decoder's rules in
// dxt_palette.h, so they always match what the decoder does.
#pragma once

#include <array>
#include <cstdint>

namespace pixwell::dxt::detail {

constexpr int Expand5(int p) { return (p << 3) | (p >> 2); }
constexpr int Expand6(int p) { return (p << 2) | (p >> 4); }
constexpr int ExpandBits(int p, int bits) { return bits == 5 ? Expand5(p) : Expand6(p); }

// Code whose expansion is nearest to an 8-bit value (ties to the lower code).
template <int Bits>
constexpr std::array<std::uint8_t, 256> MakeNearest() {
  std::array<std::uint8_t, 256> t{};
  for (int v = 0; v < 256; ++v) {
    int best = 0, bestErr = 1 << 20;
    for (int p = 0; p < (1 << Bits); ++p) {
      const int e = ExpandBits(p, Bits) - v;
      if (e * e < bestErr) {
        bestErr = e * e;
        best = p;
      }
    }
    t[v] = static_cast<std::uint8_t>(best);
  }
  return t;
}
inline constexpr std::array<std::uint8_t, 256> kNearest5 = MakeNearest<5>();
inline constexpr std::array<std::uint8_t, 256> kNearest6 = MakeNearest<6>();

// Code with exactly this expansion, or -1.
template <int Bits>
constexpr std::array<std::int8_t, 256> MakeInverse() {
  std::array<std::int8_t, 256> t{};
  for (int v = 0; v < 256; ++v) t[v] = -1;
  for (int p = 0; p < (1 << Bits); ++p) t[ExpandBits(p, Bits)] = static_cast<std::int8_t>(p);
  return t;
}
inline constexpr std::array<std::int8_t, 256> kInverse5 = MakeInverse<5>();
inline constexpr std::array<std::int8_t, 256> kInverse6 = MakeInverse<6>();

// Best endpoint pair for a block of one colour, per channel: the pair whose first
// interpolated entry (a third in four-colour blocks, the half in three-colour blocks) is
// nearest to the value. Ties go to the larger pair, so the choice is fixed.
struct TSingleFit {
  std::uint8_t P, Q, Error;
};
template <int Bits, bool Half>
constexpr std::array<TSingleFit, 256> MakeSingleFit() {
  // Reachable entry values first (the last, largest pair wins), then the nearest
  // reachable value for each target.
  std::array<int, 256> pairFor{};
  for (int& v : pairFor) v = -1;
  for (int p = 0; p < (1 << Bits); ++p) {
    for (int q = 0; q < (1 << Bits); ++q) {
      const int a = ExpandBits(p, Bits), b = ExpandBits(q, Bits);
      pairFor[Half ? (a + b + 1) / 2 : (2 * a + b + 1) / 3] = p << 8 | q;
    }
  }
  std::array<TSingleFit, 256> t{};
  for (int v = 0; v < 256; ++v) {
    for (int d = 0; d < 256; ++d) {
      const int e = v + d <= 255 && pairFor[v + d] >= 0 ? v + d : v - d;
      if (e >= 0 && pairFor[e] >= 0) {
        t[v] = {static_cast<std::uint8_t>(pairFor[e] >> 8),
                static_cast<std::uint8_t>(pairFor[e] & 255), static_cast<std::uint8_t>(d)};
        break;
      }
    }
  }
  return t;
}
inline constexpr std::array<TSingleFit, 256> kSingle5 = MakeSingleFit<5, false>();
inline constexpr std::array<TSingleFit, 256> kSingle6 = MakeSingleFit<6, false>();
inline constexpr std::array<TSingleFit, 256> kSingleHalf5 = MakeSingleFit<5, true>();
inline constexpr std::array<TSingleFit, 256> kSingleHalf6 = MakeSingleFit<6, true>();

}  // namespace pixwell::dxt::detail

namespace pixwell::dxt::detail {

// Largest pair (p, q) of one channel, as p << 8 | q, whose interpolated entry is exactly
// the value, or -1: Kind 0 the four-colour entry 2, (2p + q) / 3; Kind 1 entry 3,
// (p + 2q) / 3; Kind 2 the three-colour entry 2, (p + q) / 2 (rounded as the decoder does).
template <int Bits, int Kind>
constexpr std::array<std::int16_t, 256> MakeExactPair() {
  std::array<std::int16_t, 256> t{};
  for (auto& v : t) v = -1;
  for (int p = 0; p < (1 << Bits); ++p) {
    for (int q = 0; q < (1 << Bits); ++q) {
      const int a = ExpandBits(p, Bits), b = ExpandBits(q, Bits);
      const int e = Kind == 0   ? (2 * a + b + 1) / 3
                    : Kind == 1 ? (a + 2 * b + 1) / 3
                                : (a + b + 1) / 2;
      t[e] = static_cast<std::int16_t>(p << 8 | q);
    }
  }
  return t;
}
inline constexpr std::array<std::int16_t, 256> kExactPair[2][3] = {
    {MakeExactPair<5, 0>(), MakeExactPair<5, 1>(), MakeExactPair<5, 2>()},
    {MakeExactPair<6, 0>(), MakeExactPair<6, 1>(), MakeExactPair<6, 2>()}};

}  // namespace pixwell::dxt::detail
