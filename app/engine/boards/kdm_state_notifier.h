#pragma once

#include "core/app_export.h"
#include "merrow/utils/json.h"

#include <QList>
#include <QObject>
#include <QStringList>
#include <optional>

namespace kds {

// One digital menu as the cashier PC describes it in "pos_digital_menu".
struct KDS_APP_EXPORT KdmMenuItem
{
    QString id;
    QString menuName;
    QString menuMode; // "SP" one image, "MP" carousel, "VD" video
    QStringList urls;
    qint64 intervalSeconds = 5; // between two images of a carousel

    // Never fails on a malformed "urls" or "settings".
    static KdmMenuItem fromMap(const Json &map);
    // The interval rule: an integer of 1 or more as it is, a positive real rounded half away from zero,
    // anything else 5.
    static qint64 intervalOf(const Json *time);
    // {"time": number} read from a settings text: the "time" key of a brace text, else the first number.
    static std::optional<Json> parseSettings(const QString &text);

    bool operator==(const KdmMenuItem &) const = default;
};

struct KDS_APP_EXPORT KdmState
{
    QList<KdmMenuItem> menuList;
    std::optional<QString> currentId;

    // The menu on screen: the one named by currentId, else the first; nothing without menus.
    std::optional<KdmMenuItem> currentItem() const;

    bool operator==(const KdmState &) const = default;
};

// The digital menu board's state: every menu the cashier offers and which one is on screen.
class KDS_APP_EXPORT KdmStateNotifier : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    const KdmState &state() const { return m_state; }

    // Replaces the menus; the current id stays, even when it names no menu of the new list.
    const KdmState &updateHisKdm(QList<KdmMenuItem> items);
    // Sets the current menu id; nothing keeps the previous choice.
    const KdmState &selectCurrent(std::optional<QString> id);
    const KdmState &reset();

Q_SIGNALS:
    void changed();

private:
    void replace(KdmState next);
    KdmState m_state;
};

} // namespace kds
