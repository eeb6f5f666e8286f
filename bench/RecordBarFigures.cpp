#include "WindowFigures.h"

namespace bench {

void measureRecordBars(const BenchContext &, FigureTable &)
{
}

} // namespace bench
