#pragma once

#include "core/app_export.h"
#include "records/sales_detail.h"

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QVariantList>
#include <functional>

namespace kds {

class KdsConfigNotifier;
class KdsRefreshService;
class KdsStateNotifier;
class KdsTexts;
class RoutePage;
class Router;

// The home screen: the board of the configured display mode with a bottom navigation bar (kitchen with
// the count of dishes still to serve, served history, dashboard, settings); in the pickup-board and
// menu-board modes that board alone. It starts the periodic board refresh once shown.
class KDS_APP_EXPORT KdsHomeController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("created by the router")
    // The board shown as the body (or as the whole screen without the bar).
    Q_PROPERTY(kds::RoutePage *body READ body NOTIFY bodyChanged)
    Q_PROPERTY(bool showNavigation READ showNavigation NOTIFY bodyChanged)
    Q_PROPERTY(int selectedTab READ selectedTab NOTIFY selectedTabChanged)
    // [{label, icon}] of the four items.
    Q_PROPERTY(QVariantList tabs READ tabs CONSTANT)
    // The titles of the plain pages at positions 1 to 3.
    Q_PROPERTY(QStringList pageTitles READ pageTitles NOTIFY textsChanged)
    Q_PROPERTY(bool badgeVisible READ badgeVisible NOTIFY badgeChanged)
    Q_PROPERTY(QString badgeText READ badgeText NOTIFY badgeChanged)

public:
    // refresh: the board refresh service, restarted when the home screen opens.
    KdsHomeController(Router &router, KdsTexts &texts, KdsConfigNotifier &config, KdsStateNotifier &state,
                      KdsRefreshService &refresh, QObject *parent = nullptr);
    ~KdsHomeController() override;

    // The route whose screen is the body for the current configuration.
    QString bodyLocation() const;
    RoutePage *body() const { return m_body; }
    bool showNavigation() const;
    int selectedTab() const { return m_selectedTab; }
    static QVariantList tabs();
    QStringList pageTitles() const;
    bool badgeVisible() const { return m_count > 0; }
    QString badgeText() const { return badgeTextFor(m_count); }
    int unservedCount() const { return m_count; }

    // Dish lines still to serve: some sent out and fewer crossed out than ordered less returned.
    static int countUnserved(const QList<KdsLine> &lines);
    // "" for none, the count below 100, "99+" from 100.
    static QString badgeTextFor(int count);

    // After the first frame: starts (or restarts) the periodic board refresh.
    Q_INVOKABLE void start();
    // A tap on the bottom bar.
    Q_INVOKABLE void selectTab(int index);

Q_SIGNALS:
    void bodyChanged();
    void selectedTabChanged();
    void textsChanged();
    void badgeChanged();

private:
    void updateBody();
    void updateBadge();

    Router &m_router;
    KdsTexts &m_texts;
    KdsConfigNotifier &m_config;
    KdsStateNotifier &m_state;
    KdsRefreshService &m_refresh;
    QPointer<RoutePage> m_body;
    int m_selectedTab = 0;
    int m_count = 0;
    QVariantList m_shownTexts; // what textsChanged() last told
};

} // namespace kds
