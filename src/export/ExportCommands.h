#pragma once

#include "export/ListExport.h"

class QWidget;

namespace listexport {

// "Export List…": asks for a file (.ods or .csv) and writes the table there.
class ExportCommands {
public:
    // Every estate with its customer, by estate number.
    static ExportTable everyEstateWithCustomer();

    static void exportTable(QWidget *parent, const ExportTable &table);
    static void exportEveryEstate(QWidget *parent);
};

} // namespace listexport
