#pragma once

namespace store {

// The main window's tests that there is something to show before it opens a window.
enum class OpeningCheck { ForRent, ForSale, AnyEstate, AnyReportEntry };

class OpeningChecks {
public:
    // True when the check finds at least one row. Throws StoreError.
    static bool passes(OpeningCheck check);
};

} // namespace store
