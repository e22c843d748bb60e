#pragma once

#include "core/app_export.h"
#include "core/router/screen_tools.h"
#include "features/shared/drawer/app_drawer_controller.h"

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QStringList>
#include <QUrl>
#include <QVariantList>

namespace kds {

class KdsConfigNotifier;
class CashierCommands;

// The take-number kiosk: a guest types the number of persons and a mobile number (on the screen's own
// keypad when OPENKEYBORD is on) and takes a queue number from the cashier PC, under a strip of
// advertising pictures from TV_AD_IMAG_LIST.
class KDS_APP_EXPORT TnTakeNumberController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("created by the router")
    Q_PROPERTY(QString title READ title NOTIFY textsChanged)
    Q_PROPERTY(QString persons READ persons WRITE setPersons NOTIFY changed)
    Q_PROPERTY(QString phone READ phone WRITE setPhone NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    Q_PROPERTY(QString successText READ successText NOTIFY changed)
    Q_PROPERTY(QString activeField READ activeField NOTIFY changed)
    // The keypad is drawn: opened by a tap on a field and allowed by OPENKEYBORD.
    Q_PROPERTY(bool keypadShown READ keypadShown NOTIFY changed)
    Q_PROPERTY(QVariantList keyRows READ keyRows CONSTANT)
    // The advertising pictures that may be loaded, in order; a carousel when more than one.
    Q_PROPERTY(QList<QUrl> adverts READ adverts NOTIFY advertsChanged)
    Q_PROPERTY(bool advertCarousel READ advertCarousel NOTIFY advertsChanged)
    Q_PROPERTY(kds::AppDrawerController *drawer READ drawer CONSTANT)

public:
    static inline const QString personsKey = QStringLiteral("manNum");
    static inline const QString phoneKey = QStringLiteral("tel");
    static inline const QString closeKey = QStringLiteral("关闭");
    static inline const QString backspaceKey = QStringLiteral("⌫");
    static constexpr int kMaxPersons = 99;

    // drawer: the side drawer, owned by this controller from here on (may be null in tests).
    TnTakeNumberController(ScreenTools tools, KdsConfigNotifier &config, CashierCommands &cashier,
                           AppDrawerController *drawer = nullptr, QObject *parent = nullptr);
    ~TnTakeNumberController() override;

    QString title() const;
    QString persons() const { return m_persons; }
    void setPersons(const QString &text);
    QString phone() const { return m_phone; }
    void setPhone(const QString &text);
    bool loading() const { return m_take->busy(); }
    QString errorText() const { return m_errorText; }
    QString successText() const { return m_successText; }
    QString activeField() const { return m_activeField; }
    bool keypadShown() const;
    static QVariantList keyRows();
    QList<QUrl> adverts() const { return m_adverts; }
    bool advertCarousel() const { return m_adverts.size() > 1; }
    AppDrawerController *drawer() const { return m_drawer; }

    // The parts of TV_AD_IMAG_LIST that are not blank, as written.
    static QStringList advertParts(const std::optional<QString> &setting);
    // The person count as it is sent: a whole number 1..99 without leading zeros; empty when it is not one.
    static QString personCount(const QString &text);
    // A mainland mobile number: eleven digits, 1 then 3..9.
    static bool isMobileNumber(const QString &text);

    // A tap on the field with this key ("manNum" or "tel").
    Q_INVOKABLE void tapField(const QString &key);
    // A key of the keypad: "关闭", "⌫" or the text it appends.
    Q_INVOKABLE void pressKey(const QString &key);
    // The take button.
    Q_INVOKABLE void takeNumber();

Q_SIGNALS:
    void changed();
    void textsChanged();
    void advertsChanged();

private:
    [[nodiscard]] merrow::Task<void> runTakeNumber();
    void updateAdverts();
    void setError(const QString &text);

    ScreenTools m_tools;
    KdsConfigNotifier &m_config;
    CashierCommands &m_cashier;
    AppDrawerController *m_drawer = nullptr;
    QString m_persons;
    QString m_phone;
    QString m_errorText;
    QString m_successText;
    bool m_keypadVisible = false;
    QString m_activeField;
    QList<QUrl> m_adverts;
    QVariantList m_shown; // what changed() last told (followChanges)
    QVariantList m_shownTexts; // what textsChanged() last told
    ScreenAction *m_take = newScreenAction(m_tools, this);
};

} // namespace kds
