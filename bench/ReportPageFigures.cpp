#include "WindowFigures.h"

namespace bench {

void measureReportPage(const BenchContext &, FigureTable &)
{
}

} // namespace bench
