#pragma once

#include "export/ListExport.h"

class QWidget;
class EstateListModel;

namespace listexport {

// "Export List…": asks for a file (.ods or .csv) and writes the table there.
class ExportCommands {
public:
    // The search window's list as shown, in its order.
    static ExportTable fromList(const EstateListModel &model);
    // Every estate with its customer, by estate number.
    static ExportTable everyEstateWithCustomer();

    static void exportTable(QWidget *parent, const ExportTable &table);
    static void exportEveryEstate(QWidget *parent);
};

} // namespace listexport
