#pragma once

#include "engine/boards/kqd_state_notifier.h"
#include "engine/boards/tv_call_settings_notifier.h"
#include "features/tv/tv_call_number_controller.h"
#include "features/tv/tv_call_settings_controller.h"
#include "shell_fakes/shell_rig.h"

#include <QDateTime>

namespace kdstest {

using namespace Qt::StringLiterals;

// The application's screens over fakes in mode TV, logged in, on a fixed wall time.
struct TvRig
{
    ShellRig rig;
    kds::KqdStateNotifier &kqd = rig.container.kqdState();
    kds::TvCallSettingsNotifier &settings = rig.container.tvCallSettings();

    TvRig()
    {
        rig.clock.setWallTime(QDateTime(QDate(2026, 12, 15), QTime(12, 0, 0)));
        rig.setMode(kds::SysModelType::tv, u"TV"_s);
        rig.setAuthenticated(true);
        rig.settle(); // the voice service's deferred start
    }

    kds::TvCallNumberController *openBoard()
    {
        rig.router->go(u"/kds/call-number"_s);
        rig.settle();
        return qobject_cast<kds::TvCallNumberController *>(rig.router->current()->controller());
    }
    kds::TvCallSettingsController *openSettings()
    {
        rig.router->push(u"/kds/call-settings"_s);
        rig.settle();
        return qobject_cast<kds::TvCallSettingsController *>(rig.router->current()->controller());
    }
    void editSettings(const std::function<void(kds::TvCallSettings &)> &edit)
    {
        kds::TvCallSettings s = settings.state();
        edit(s);
        (void)settings.update(s);
    }
    // A ticket of a queue as the cashier sends it.
    static kds::QueueDetail ticket(const QString &no, const QString &persons, const QString &created, int callNum = 0)
    {
        kds::QueueDetail t;
        t.queueId = u"Q1"_s;
        t.queueNo = no;
        t.personNum = persons;
        t.createdTime = created;
        t.callNum = callNum;
        return t;
    }
    static kds::QueueOrder queue(const QString &id, const QString &name, QList<kds::QueueDetail> tickets)
    {
        kds::QueueOrder q;
        q.id = id;
        q.queueName = name;
        q.queueDetailList = std::move(tickets);
        return q;
    }
    // Queues laid out as the engine pages them (6 a page).
    void setQueues(const QList<kds::QueueOrder> &queues)
    {
        kds::Pages<kds::QueueOrder> pages;
        for (const kds::QueueOrder &q : queues) {
            if (pages.isEmpty() || pages.last().size() == 6)
                pages.append(QList<kds::QueueOrder>());
            pages.last().append(q);
        }
        kqd.updateShowQueueOrderList(pages);
    }
    QStringList spoken() const { return rig.tts ? rig.tts->spokenTexts() : QStringList(); }
};

// The settings page's form row of a key (nullptr when no form shows it).
inline const kds::FormRow *formRow(kds::TvCallSettingsController *page, const QString &key)
{
    kds::FormModel *form = page->formOf(key);
    return form ? form->row(key) : nullptr;
}
// A role of that row as its delegate reads it.
inline QVariant formRole(kds::TvCallSettingsController *page, const QString &key, const QByteArray &role)
{
    kds::FormModel *form = page->formOf(key);
    for (int i = 0; form && i < form->rowCount(); ++i)
        if (form->rows().at(i).key == key)
            return form->data(form->index(i), form->roleOf(role));
    return {};
}
// An edit of the row as its delegate makes it (typed text, switch, option index).
inline void editField(kds::TvCallSettingsController *page, const QString &key, const QVariant &value)
{
    if (kds::FormModel *form = page->formOf(key))
        form->edit(key, value);
}

} // namespace kdstest
