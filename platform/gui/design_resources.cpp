/*
 * Registers the compiled-in resources once, however often it is called.
 */
#include "platform/gui/design_resources.h"

#include <QtGlobal>

void initDesignResources()
{
    static const bool registered = [] {
        Q_INIT_RESOURCE(design);
        return true;
    }();
    Q_UNUSED(registered);
}
