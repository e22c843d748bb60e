#pragma once

#include "core/app_export.h"
#include "core/router/screen_tools.h"
#include "merrow/core/task.h"
#include "records/field_form.h"
#include "records/kds_config.h"

#include <QObject>
#include <QQmlEngine>
#include <QVariantList>

namespace kds {

class KdsConfigNotifier;

// The two quick settings screens: the pickup board's columns and font size ("快速设置") and the table-mode
// settings of the normal board. Cards of number chips, switches and a radio list; every tap writes its
// setting at once and the screen redraws from the configuration it watches.
class KDS_APP_EXPORT KdsQuickSettingsController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("created by the router")
    Q_PROPERTY(QString title READ title NOTIFY changed)
    // [{title, rows: [{type: "chips"|"switch"|"radio", key, label, description, checked,
    //   options: [{text, value, selected}]}]}]
    Q_PROPERTY(QVariantList cards READ cards NOTIFY changed)
    // BG_BLACK: the kitchen's dark palette.
    Q_PROPERTY(bool dark READ dark NOTIFY changed)

public:
    enum class Page { fast, table };

    KdsQuickSettingsController(Page page, ScreenTools tools, KdsConfigNotifier &config, QObject *parent = nullptr);

    QString title() const;
    QVariantList cards() const;
    bool dark() const;

    // A chip or a switch of this screen, by its setting's key; other keys and values are ignored.
    Q_INVOKABLE void choose(const QString &key, const QVariant &value);
    // The sort priority by its row.
    Q_INVOKABLE void choosePriority(int index);

Q_SIGNALS:
    void changed();

private:
    QVariantMap chips(const QString &key, const QString &label, const QString &description) const;
    QVariantMap toggle(const QString &key, const QString &label) const;
    // A setting's row as its form reads it from the configuration.
    FormRow formRow(const QString &key) const;
    // Writes a form input through the setting's field and awaits the save; a failed save is shown.
    void store(const QString &key, const QVariant &input);

    Page m_page;
    ScreenTools m_tools;
    KdsConfigNotifier &m_config;
    const RecordForm<KdsConfig, KdsConfigReadContext> m_form{KdsConfig::fields()};
};

} // namespace kds
