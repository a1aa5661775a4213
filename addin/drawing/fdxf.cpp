#include "drawing/fdxf.hpp"

namespace vialtrak::drawing {
Fdxf::~Fdxf() = default;
}  // namespace vialtrak::drawing
