#include "WindowFigures.h"

namespace bench {

void measureEditRecord(const BenchContext &, FigureTable &)
{
}

} // namespace bench
