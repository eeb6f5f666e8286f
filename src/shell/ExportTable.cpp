/*
 * Keeps one exporter in a function-local static. install replaces it, and offer passes it the
 * window's table, doing nothing until an exporter is installed.
 */
#include "shell/ExportTable.h"

#include <utility>

namespace shell {

namespace {

TableExport::Exporter &installed()
{
    static TableExport::Exporter exporter;
    return exporter;
}

} // namespace

void TableExport::install(Exporter exporter)
{
    installed() = std::move(exporter);
}

void TableExport::offer(QWidget *parent, const ExportTable &table)
{
    if (installed())
        installed()(parent, table);
}

} // namespace shell
