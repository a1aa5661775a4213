#pragma once
// The drawing a command has opened: finished by End(), or closed and removed
// on any other way out, so that a command that stops with an error never
// leaves an incomplete file behind, nor a file that stays open.
#include <cstdint>

#include "drawing/fdxf.hpp"

namespace vialtrak::drawing {

class DrawingScope {
 public:
  // Only for a writer whose Begin_Dxf has just answered 0.
  explicit DrawingScope(Fdxf& dxf) : dxf_(dxf) {}
  ~DrawingScope() {
    if (!finished_) dxf_.Abandon();
  }
  DrawingScope(const DrawingScope&) = delete;
  DrawingScope& operator=(const DrawingScope&) = delete;

  // End_Dxf: closes the complete file. A failed last write throws, and the
  // writer has removed the file by then.
  int32_t End() {
    finished_ = true;
    return dxf_.End_Dxf();
  }

 private:
  Fdxf& dxf_;
  bool finished_ = false;
};

}  // namespace vialtrak::drawing
