#pragma once

#include "records/map_read.h"

#include <QList>

namespace kds {

// One take-a-number ticket.
struct KDS_APP_EXPORT QueueDetail
{
    std::optional<QString> queueId;
    qint64 callNum = 0; // 0 while waiting, above 0 once called
    std::optional<QString> queueNo;
    std::optional<QString> createdTime;
    std::optional<QString> lastUpdateTime;
    std::optional<QString> personNum;
    qint64 isDelete = 0;

    bool isCalled() const { return callNum > 0; }

    static QueueDetail fromMap(const Json &map);
    bool operator==(const QueueDetail &) const = default;
};

// One take-a-number queue with its tickets (the order engine fills the tickets).
struct KDS_APP_EXPORT QueueOrder
{
    std::optional<QString> id;
    std::optional<QString> queueName;
    std::optional<QString> queueNum;
    std::optional<QString> beginNo;
    QList<QueueDetail> queueDetailList;

    static QueueOrder fromMap(const Json &map);
    bool operator==(const QueueOrder &) const = default;
};

// A called queue ticket as the cashier pushes it: the number the boards announce and show with its queue
// and party size.
struct KDS_APP_EXPORT QueueCall
{
    std::optional<QString> queueNo;
    std::optional<QString> queueName;
    std::optional<QString> personNum;
    std::optional<QString> tmpQueueName; // the queue-calling board's fallbacks for the two above
    std::optional<QString> tmpPersonNum;
    // The log lines' form (queueCallForLog): queueNo, queueName and personNum as they came. Nothing else of
    // the ticket is kept, the guest's phone number above all.
    Json logForm = Json::object();

    static QueueCall fromMap(const Json &map);
    bool operator==(const QueueCall &) const = default;
};

// A number shown as called on the pickup and queue boards.
struct KDS_APP_EXPORT CalledNumber
{
    QString number;
    QString personNum;
    bool operator==(const CalledNumber &) const = default;
};

// The last announcement or call. queueNo is a called number or one of the announcement markers.
struct KDS_APP_EXPORT CallInfo
{
    static inline const QString markerNewOrder = QStringLiteral("new_order");
    static inline const QString markerNewItem = QStringLiteral("new_item");
    static inline const QString markerTimeout = QStringLiteral("timeout");
    static inline const QString markerUrge = QStringLiteral("urge");
    static inline const QString markerCalledDish = QStringLiteral("called_dish");

    std::optional<QString> content;
    std::optional<QString> queueNo;
    std::optional<QString> queueName;
    std::optional<QString> personNum;
    bool isPlayToPC = false;

    Json toMap() const;
    bool operator==(const CallInfo &) const = default;
};

} // namespace kds
