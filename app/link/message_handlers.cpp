/*
 * Maps a message's type and event to the coroutine that answers it. Each concrete handler passes
 * its type and default actions to the base constructor, which fills the handler's own registry;
 * handling then looks the message up there and awaits the action found.
 */
#include "link/message_handlers.h"

using namespace Qt::StringLiterals;

namespace kds {

void MessageHandlerRegistry::registerAction(const QString &type, const QString &action, WsAction fn)
{
    // Inserting an existing key replaces its action, so registering "update" again on the product
    // handler overrides the default.
    m_actions.insert(type + u'.' + action, std::move(fn));
}

std::optional<WsAction> MessageHandlerRegistry::getHandler(const QString &type, const QString &action) const
{
    if (auto it = m_actions.constFind(type + u'.' + action); it != m_actions.constEnd())
        return *it;
    if (auto it = m_actions.constFind(type); it != m_actions.constEnd())
        return *it;
    return std::nullopt;
}

BaseHandler::BaseHandler(MessageType type, const QStringList &defaultActions)
    : m_type(type)
{
    // Defaults answer with the message unchanged, until replaced.
    for (const QString &action : defaultActions)
        registerAction(action, [](WsMessage m) -> merrow::Task<std::optional<WsMessage>> { co_return m; });
}

void BaseHandler::registerAction(const QString &action, WsAction fn)
{
    m_registry.registerAction(typeName(m_type), action, std::move(fn));
}

merrow::Task<std::optional<WsMessage>> BaseHandler::handle(WsMessage message) const
{
    // Looked up before the message is moved from. The copy stays in this coroutine's frame,
    // keeping the action's captures alive while it is awaited.
    const std::optional<WsAction> action = m_registry.getHandler(message.typeName(), message.event);
    // An event without an action, such as "create" for a product, yields no reply.
    if (!action)
        co_return std::nullopt;
    co_return co_await (*action)(std::move(message));
}

ProductHandler::ProductHandler()
    : BaseHandler(MessageType::product, {u"getAll"_s, u"sync"_s, u"update"_s})
{ }
CategoryHandler::CategoryHandler()
    : BaseHandler(MessageType::category, {u"getAll"_s, u"sync"_s})
{ }
OrderHandler::OrderHandler()
    : BaseHandler(MessageType::order, {u"getAll"_s, u"getByStatus"_s, u"create"_s, u"update"_s, u"updateStatus"_s})
{ }
InventoryHandler::InventoryHandler()
    : BaseHandler(MessageType::inventory, {u"getAll"_s, u"soldOut"_s, u"restore"_s, u"batchUpdate"_s})
{ }
SettingsHandler::SettingsHandler()
    : BaseHandler(MessageType::settings, {u"get"_s, u"update"_s})
{ }
SystemHandler::SystemHandler()
    : BaseHandler(MessageType::system, {u"pong"_s, u"login"_s})
{ }

} // namespace kds
