#pragma once

#include "core/app_export.h"
#include "core/l10n/kds_texts.h"

#include <QObject>
#include <QQmlEngine>

namespace kds {

// A screen's own texts as typed properties of one object its page binds to (qmllint checks every name),
// read again in the new language whenever the display language changes. A screen derives one, declares
// its texts as MEMBER properties that notify `changed`, fills them in `reload` and calls `load()` last in
// its constructor:
//   Q_PROPERTY(QString title MEMBER title NOTIFY changed)
//   void reload(const KdsLocalizations &t) override { title = t.text(tk::commodity_stock); }
class KDS_APP_EXPORT ScreenTexts : public QObject
{
    Q_OBJECT
    QML_ANONYMOUS

public:
    explicit ScreenTexts(KdsTexts &texts, QObject *parent = nullptr)
        : QObject(parent)
        , m_texts(texts)
    {
        connect(&m_texts, &KdsTexts::localeChanged, this, [this] {
            load();
            Q_EMIT changed();
        });
    }

Q_SIGNALS:
    void changed();

protected:
    virtual void reload(const KdsLocalizations &t) = 0;
    void load() { reload(m_texts.current()); }

private:
    KdsTexts &m_texts;
};

} // namespace kds
