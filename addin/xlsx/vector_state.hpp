#pragma once
// ISA-L's AVX-512 code returns without VZEROUPPER. SSE code that then runs on
// the same thread, such as libm's sin, cos and atan2 in the commands, pays
// for the upper halves of the vector registers left dirty: the tunnel check
// measured almost three times slower once ISA-L had run on its thread. Every
// call into ISA-L on a thread that goes on with other work is followed by
// ClearUpperVectorState, through a guard.
namespace vialtrak::host::xlsx {

inline void ClearUpperVectorState() {
#if defined(__x86_64__)
  // VZEROUPPER exists only where AVX does, and only there can the state be dirty.
  static const bool hasAvx = __builtin_cpu_supports("avx");
  if (hasAvx) asm volatile("vzeroupper");
#endif
}

// Clears the state when the scope it lives in is left, however it is left.
struct UpperVectorStateGuard {
  UpperVectorStateGuard() = default;
  UpperVectorStateGuard(const UpperVectorStateGuard&) = delete;
  UpperVectorStateGuard& operator=(const UpperVectorStateGuard&) = delete;
  ~UpperVectorStateGuard() { ClearUpperVectorState(); }
};

}  // namespace vialtrak::host::xlsx
