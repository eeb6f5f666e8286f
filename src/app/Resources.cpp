/*
 * Registers the compiled-in kelvora resource bundle with Qt.
 */
#include "app/Resources.h"

#include <QtGlobal>

void kelvoraInitResources()
{
    Q_INIT_RESOURCE(kelvora);
}
