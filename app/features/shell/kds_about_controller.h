#pragma once

#include "core/app_export.h"

#include <QColor>
#include <QObject>
#include <QQmlEngine>
#include <QVariantList>

namespace kds {

class KdsConfigNotifier;
class KdsTexts;

// The about screen: what the system is, its version and how to reach its maker.
class KDS_APP_EXPORT KdsAboutController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("created by the router")
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString systemName READ systemName NOTIFY changed)
    Q_PROPERTY(QString versionText READ versionText CONSTANT)
    // [{label, value}]: web site, address, telephone, instant-messaging number.
    Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)
    Q_PROPERTY(QString rightsNotice READ rightsNotice CONSTANT)
    Q_PROPERTY(bool darkBackground READ darkBackground NOTIFY changed)
    Q_PROPERTY(QColor backgroundColor READ backgroundColor NOTIFY changed)
    Q_PROPERTY(QColor textColor READ textColor NOTIFY changed)
    Q_PROPERTY(QColor labelColor READ labelColor NOTIFY changed)

public:
    KdsAboutController(KdsConfigNotifier &config, KdsTexts &texts, QObject *parent = nullptr);

    QString title() const;
    QString systemName() const;
    // "V" and the application version.
    static QString versionText();
    QVariantList rows() const;
    static QString rightsNotice();
    // BG_BLACK: a black page, otherwise a very light grey one.
    bool darkBackground() const;
    QColor backgroundColor() const;
    QColor textColor() const;
    QColor labelColor() const;

Q_SIGNALS:
    void changed();

private:
    KdsConfigNotifier &m_config;
    KdsTexts &m_texts;
    QVariantList m_shown; // what changed() last told (followChanges)
};

} // namespace kds
