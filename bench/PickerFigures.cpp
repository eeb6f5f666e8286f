#include "WindowFigures.h"

namespace bench {

void measureCustomerPicker(const BenchContext &, FigureTable &)
{
}

} // namespace bench
