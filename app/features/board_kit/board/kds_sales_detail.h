#pragma once

#include "core/ui/dialog_service.h"
#include "records/sales_detail.h"

#include <QStringList>
#include <QVariantList>

namespace kds {

class KdsConfigNotifier;
class KdsOrderDisplay;
class KdsTexts;

// The dish detail dialog of one dish line: its order, dish and sold quantity, what is served, waiting and
// in making, the remarks, tastes and add-ons, and a serve button. It shows the copy of the line taken when it
// opened (pushes meanwhile change nothing here) and follows the serve and remark switches. Its serve asks for
// the quantity over it when more than one remains (weighed lines excepted), showing and then serving the very
// value chosen (2.5 of 2.5, not 2), and closes it with serveAnswer; the caller writes serveQuantity().
class KDS_APP_EXPORT KdsSalesDetailController : public DialogContentController
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the board")
    Q_PROPERTY(QString orderLabel READ orderLabel CONSTANT)
    Q_PROPERTY(QString itemName READ itemName CONSTANT)
    Q_PROPERTY(QString soldText READ soldText CONSTANT)
    // [{label, value}]: served, waiting and, in make mode, in making.
    Q_PROPERTY(QVariantList chips READ chips CONSTANT)
    Q_PROPERTY(QString remarkText READ remarkText NOTIFY changed)
    Q_PROPERTY(QString orderRemarkText READ orderRemarkText CONSTANT)
    Q_PROPERTY(QString attrHeading READ attrHeading CONSTANT)
    Q_PROPERTY(QString attrText READ attrText CONSTANT)
    Q_PROPERTY(QString addOnHeading READ addOnHeading CONSTANT)
    Q_PROPERTY(QStringList addOns READ addOns CONSTANT)
    Q_PROPERTY(bool showServe READ showServe NOTIFY changed)
    Q_PROPERTY(QString serveText READ serveText CONSTANT)
    Q_PROPERTY(QString closeText READ closeText CONSTANT)

public:
    // The answer the dialog closes with when the line is to be served.
    static constexpr int serveAnswer = 1;
    static const QUrl component;

    KdsSalesDetailController(KdsTexts &texts, KdsConfigNotifier &config, const KdsOrderDisplay &display,
                             DialogService &dialogs, SalesDetail line);

    const SalesDetail &line() const { return m_line; }
    bool makeMode() const { return m_makeMode; }
    QString orderLabel() const { return m_orderLabel; }
    QString itemName() const;
    QString soldText() const;
    QVariantList chips() const;
    QString remarkText() const;
    QString orderRemarkText() const;
    QString attrHeading() const;
    QString attrText() const;
    QString addOnHeading() const;
    QStringList addOns() const;
    bool showServe() const;
    QString serveText() const;
    QString closeText() const;
    // What the serve writes, once the dialog closed with serveAnswer.
    double serveQuantity() const { return m_serveQuantity; }

    Q_INVOKABLE void serve();
    Q_INVOKABLE void close();

Q_SIGNALS:
    void changed();

private:
    [[nodiscard]] merrow::Task<void> askQuantity(double remaining);

    KdsTexts &m_texts;
    KdsConfigNotifier &m_config;
    DialogService &m_dialogs;
    SalesDetail m_line;
    QString m_orderLabel;
    bool m_makeMode = false; // taken once, when the dialog opens
    double m_serveQuantity = 0;
    bool m_asking = false;
    QVariantList m_shown; // what changed() last told (followChanges)
};

} // namespace kds
