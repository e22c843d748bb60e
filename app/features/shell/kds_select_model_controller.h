#pragma once

#include "core/app_export.h"
#include "core/router/screen_tools.h"
#include "records/kds_config.h"

#include <QColor>
#include <QObject>
#include <QQmlEngine>
#include <QVariantList>
#include <QVariantMap>

namespace merrow {
class WindowUtils;
}

namespace kds {

class KdsConfigNotifier;

// Sizes of the mode grid for one width step.
struct SelectModelLayout
{
    int columns;
    int cardHeight;
    int iconBox;
    int iconSize;
    int titleSize;
    int descSize;
    int spacing;
};

// The mode selection screen: six cards, one per working mode; choosing one (after a confirmation)
// stores the mode and its key and leads to the login screen. Its power button ends the program.
class KDS_APP_EXPORT KdsSelectModelController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("created by the router")
    Q_PROPERTY(QString title READ title NOTIFY textsChanged)
    Q_PROPERTY(QString exitTooltip READ exitTooltip NOTIFY textsChanged)
    // [{code, title, description, icon, accent}] in the table's order.
    Q_PROPERTY(QVariantList cards READ cards NOTIFY textsChanged)

public:
    struct Mode
    {
        SysModelType mode;
        QString icon;
        QColor accent;
    };
    static const QList<Mode> &modes();

    KdsSelectModelController(ScreenTools tools, KdsConfigNotifier &config, merrow::WindowUtils &windowUtils,
                             QObject *parent = nullptr);

    QString title() const;
    QString exitTooltip() const;
    QVariantList cards() const;

    // 4 columns from a width of 1200, 3 from 900, otherwise 2; cards and texts grow with them.
    static SelectModelLayout layoutFor(double width);
    Q_INVOKABLE QVariantMap layoutForWidth(double width) const;

    // A tap on the card at index.
    Q_INVOKABLE void choose(int index);
    // The power button.
    Q_INVOKABLE void exitProgram();

Q_SIGNALS:
    void textsChanged();

private:
    [[nodiscard]] merrow::Task<void> runChoose(int index);
    [[nodiscard]] merrow::Task<void> runExit();

    ScreenTools m_tools;
    KdsConfigNotifier &m_config;
    merrow::WindowUtils &m_windowUtils;
    QVariantList m_shownTexts; // what textsChanged() last told
};

} // namespace kds
