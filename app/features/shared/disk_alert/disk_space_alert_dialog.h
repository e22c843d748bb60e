#pragma once

#include "core/app_export.h"
#include "core/ui/dialog_service.h"
#include "engine/ops/disk_alert.h"

#include <QVariantList>

namespace kds {

class KdsLocalizations;
class KdsTexts;

// One row of the disk alert: the disk with its tags, and how full it is.
struct KDS_APP_EXPORT DiskAlertItem
{
    QString title; // "D:\ (系统盘/软件盘)"
    QString detail; // "已用 96.0%　可用 4.0 GB / 共 100.0 GB"

    static DiskAlertItem of(const merrow::DiskInfo &disk);
    bool operator==(const DiskAlertItem &) const = default;
};

// The content of the disk alert: its title and text, and one row per disk in the order given.
class KDS_APP_EXPORT DiskSpaceAlertController : public DialogContentController
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the disk alert")
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString intro READ intro CONSTANT)
    // [{title, detail}] in disk order.
    Q_PROPERTY(QVariantList rows READ rowList CONSTANT)

public:
    DiskSpaceAlertController(QString title, const QList<merrow::DiskInfo> &disks);

    static QUrl component();
    static QString intro();

    QString title() const { return m_title; }
    const QList<DiskAlertItem> &items() const { return m_items; }
    QVariantList rowList() const;

private:
    QString m_title;
    QList<DiskAlertItem> m_items;
};

// Opens the disk alert over the current screen: it is closed by its one button only, never by a tap
// outside, so that nobody misses it.
class KDS_APP_EXPORT DiskSpaceAlertDialog final : public DiskAlertPresenter
{
public:
    DiskSpaceAlertDialog(DialogService &dialogs, KdsTexts &texts);

    static QString acknowledgeText() { return QStringLiteral("我知道了"); }
    // What the dialog shows for these disks, in the current locale's title.
    static DialogOptions options(const QList<merrow::DiskInfo> &disks, const KdsLocalizations &texts);

    // Not awaited: the dialog stays until the user closes it, and nothing follows.
    void showDiskAlert(const QList<merrow::DiskInfo> &disks) override;

private:
    DialogService &m_dialogs;
    KdsTexts &m_texts;
};

} // namespace kds
