#include "WindowFigures.h"

namespace bench {

void measureSearch(const BenchContext &, FigureTable &)
{
}

} // namespace bench
