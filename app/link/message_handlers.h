#pragma once

#include "link/ws_message.h"

#include "merrow/core/task.h"
#include <QHash>
#include <QStringList>
#include <functional>
#include <optional>

namespace kds {

// An action of a typed handler: takes a frame, gives a frame or nothing.
using WsAction = std::function<merrow::Task<std::optional<WsMessage>>(WsMessage)>;

// Actions by key "<type>.<action>".
class KDS_APP_EXPORT MessageHandlerRegistry
{
public:
    // Stores fn under type "." action; a second registration under the same key replaces the first.
    void registerAction(const QString &type, const QString &action, WsAction fn);
    // The action under type "." action, else the one under the bare type, else nothing.
    std::optional<WsAction> getHandler(const QString &type, const QString &action) const;

private:
    QHash<QString, WsAction> m_actions;
};

// A handler of one message type with its registry of actions. The cashier's frames are all of type
// system with their business type as event, so no cashier frame reaches an action of these handlers;
// they answer only frames whose event names one of their actions.
class KDS_APP_EXPORT BaseHandler
{
public:
    virtual ~BaseHandler() = default;
    MessageType type() const { return m_type; }
    // Stores fn as the action under this handler's type name.
    void registerAction(const QString &action, WsAction fn);
    // Runs the action named by the message's type and event; nothing when there is none.
    [[nodiscard]] merrow::Task<std::optional<WsMessage>> handle(WsMessage message) const;
    const MessageHandlerRegistry &registry() const { return m_registry; }

protected:
    // Registers each default action, each giving the message back unchanged.
    BaseHandler(MessageType type, const QStringList &defaultActions);

private:
    MessageType m_type;
    MessageHandlerRegistry m_registry;
};

class KDS_APP_EXPORT ProductHandler : public BaseHandler
{
public:
    ProductHandler();
};
class KDS_APP_EXPORT CategoryHandler : public BaseHandler
{
public:
    CategoryHandler();
};
class KDS_APP_EXPORT OrderHandler : public BaseHandler
{
public:
    OrderHandler();
};
class KDS_APP_EXPORT InventoryHandler : public BaseHandler
{
public:
    InventoryHandler();
};
class KDS_APP_EXPORT SettingsHandler : public BaseHandler
{
public:
    SettingsHandler();
};
class KDS_APP_EXPORT SystemHandler : public BaseHandler
{
public:
    SystemHandler();
};

} // namespace kds
