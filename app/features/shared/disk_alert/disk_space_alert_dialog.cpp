/*
 * Turns a list of disks into the text rows of a warning dialog and opens that dialog. The list
 * passes through options(), which builds a controller that formats each disk once in its
 * constructor, so the rows are a snapshot and do not follow later changes of the disks. QML reads
 * them through rowList() as plain maps. showDiskAlert() starts the dialog as a detached task, so
 * its caller gets no answer back.
 */
#include "features/shared/disk_alert/disk_space_alert_dialog.h"

#include "core/l10n/kds_texts.h"
#include "merrow/core/awaitables.h"

#include <QUrl>

using namespace Qt::StringLiterals;

namespace kds {

DiskAlertItem DiskAlertItem::of(const merrow::DiskInfo &disk)
{
    QStringList tags;
    if (disk.isSystem)
        tags.append(u"系统盘"_s);
    if (disk.isAppDisk)
        tags.append(u"软件盘"_s);
    DiskAlertItem item;
    // Without tags the path stands alone, so no empty brackets appear. The percentage below is
    // rounded to one decimal: 95.96 reads "96.0".
    item.title = tags.isEmpty() ? disk.path : disk.path + u" ("_s + tags.join(u'/') + u')';
    // The gap after the percentage is an ideographic space.
    item.detail = u"已用 "_s + QString::number(disk.usagePercent, 'f', 1) + u"%\u3000可用 "_s + disk.freeGB()
        + u" GB / 共 "_s + disk.totalGB() + u" GB"_s;
    return item;
}

DiskSpaceAlertController::DiskSpaceAlertController(QString title, const QList<merrow::DiskInfo> &disks)
    : m_title(std::move(title))
{
    for (const merrow::DiskInfo &disk : disks)
        m_items.append(DiskAlertItem::of(disk));
}

QUrl DiskSpaceAlertController::component()
{
    return QUrl(u"qrc:/qt/qml/Kds/features/shared/disk_alert/DiskSpaceAlertDialog.qml"_s);
}

QString DiskSpaceAlertController::intro()
{
    return u"以下磁盘可用空间已达到危险阈值，请及时清理，否则可能影响日志、数据库及小票缓存的正常写入："_s;
}

QVariantList DiskSpaceAlertController::rowList() const
{
    QVariantList rows;
    for (const DiskAlertItem &item : m_items)
        rows.append(QVariantMap{{u"title"_s, item.title}, {u"detail"_s, item.detail}});
    return rows;
}

DiskSpaceAlertDialog::DiskSpaceAlertDialog(DialogService &dialogs, KdsTexts &texts)
    : m_dialogs(dialogs)
    , m_texts(texts)
{ }

DialogOptions DiskSpaceAlertDialog::options(const QList<merrow::DiskInfo> &disks, const KdsLocalizations &texts)
{
    DialogOptions options;
    // The title with its icon and the scrolling rows are the content's own.
    options.component = DiskSpaceAlertController::component();
    options.controller = makeDialogController<DiskSpaceAlertController>(texts.text(tk::disk_space_low), disks);
    options.buttons = {DialogButton{acknowledgeText(), DialogButtonStyle::text}};
    options.dismissible = false;
    return options;
}

void DiskSpaceAlertDialog::showDiskAlert(const QList<merrow::DiskInfo> &disks)
{
    // The disks are formatted into strings before open() is called, so the rows hold no reference
    // to the caller's list. Nobody awaits the task, so its errors go to the log under this label.
    merrow::runDetached(m_dialogs.open(options(disks, m_texts.current())), merrow::logErrors(u"[磁盘] 告警弹窗"_s));
}

} // namespace kds
