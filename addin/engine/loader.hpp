#pragma once
// Rebuilds the alignment from the curve-element sheet. The engine does no
// I/O: the sheet reaches it through CellSource, which the add-in implements
// over its host.
#include <cstdint>
#include <string>

#include "alignment.hpp"

namespace vialtrak {

class CellSource {
 public:
  virtual ~CellSource() = default;
  // A cell is empty when its value, taken as text, has length 0.
  virtual bool IsEmpty(char column, int32_t row) = 0;
  // The value as a number: empty gives 0; a text that is not a number throws Failure.
  virtual double Number(char column, int32_t row) = 0;
};

// 0 on success, -1 on failure; shows nothing. On failure `why` (when given)
// receives the failure's description.
int32_t LoadAlignment(Alignment& alignment, CellSource& sheet, std::string* why = nullptr);

}  // namespace vialtrak
