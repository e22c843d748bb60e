/*
 * Gives QML the router and the dialog service, and stays owned by C++ so the engine never deletes
 * it.
 */
#include "core/ui/shell_root.h"

#include "core/router/router.h"
#include "core/ui/dialog_service.h"

namespace kds {

ShellRoot::ShellRoot(Router &router, DialogService &dialogs, QObject *parent)
    : QObject(parent)
    , m_router(router)
    , m_dialogs(dialogs)
{
    QJSEngine::setObjectOwnership(this, QJSEngine::CppOwnership);
}

} // namespace kds
