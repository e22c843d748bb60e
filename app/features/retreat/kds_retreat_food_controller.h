#pragma once

#include "core/app_export.h"
#include "core/l10n/screen_texts.h"
#include "core/router/screen_tools.h"
#include "core/ui/dialog_service.h"
#include "engine/state/kds_board_records.h"

#include "merrow/core/task.h"
#include <QObject>
#include <QQmlEngine>
#include <QVariantList>

namespace kds {

class KdsConfigNotifier;
class KdsOrderDisplay;
class KdsOrderLoads;
class KdsOrderWrites;
class KdsStateNotifier;
struct KdsConfig;
struct KdsState;

// The quantity of a return from the return page: a keypad of digits, C and OK up to the whole part of what
// remains; it starts at the maximum, so a new number starts with C.
class KDS_APP_EXPORT KdsRetreatKeypadController : public DialogContentController
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the return page")
    Q_PROPERTY(QString itemName READ itemName CONSTANT)
    Q_PROPERTY(QString maximumText READ maximumText CONSTANT)
    Q_PROPERTY(QString quantityText READ quantityText NOTIFY changed)

public:
    KdsRetreatKeypadController(QString itemName, double maximum);

    QString itemName() const { return m_itemName; }
    QString maximumText() const;
    QString quantityText() const;
    double quantity() const { return m_quantity; }

    Q_INVOKABLE void press(int digit);
    Q_INVOKABLE void clear();
    // Confirms when the quantity is above 0 and not above the maximum.
    Q_INVOKABLE void ok();

Q_SIGNALS:
    void changed();

private:
    QString m_itemName;
    double m_maximum = 0;
    double m_quantity = 0;
};

// The return page's own texts.
class KDS_APP_EXPORT KdsRetreatFoodTexts : public ScreenTexts
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the return page")
    Q_PROPERTY(QString retreat MEMBER retreat NOTIFY changed)
    Q_PROPERTY(QString searchHint MEMBER searchHint NOTIFY changed)
    Q_PROPERTY(QString title MEMBER title NOTIFY changed)

public:
    explicit KdsRetreatFoodTexts(KdsTexts &texts, QObject *parent = nullptr)
        : ScreenTexts(texts, parent)
    {
        load();
    }

    QString title;
    QString searchHint;
    QString retreat;

protected:
    void reload(const KdsLocalizations &t) override;
};

// The return page: the board's lists by dish, table or order, one of nine fixed reasons, and a return of one
// line (with a keypad for the quantity) or of every returnable line of a table or order. Each return goes
// through the order engine.
class KDS_APP_EXPORT KdsRetreatFoodController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("created by the router")
    Q_PROPERTY(kds::KdsRetreatFoodTexts *texts READ texts CONSTANT)
    Q_PROPERTY(bool dark READ dark NOTIFY changed)
    Q_PROPERTY(int dishFontSize READ dishFontSize NOTIFY changed)
    // [{label, chosen}]
    Q_PROPERTY(QVariantList reasons READ reasons NOTIFY changed)
    Q_PROPERTY(QVariantList groupingTabs READ groupingTabs NOTIFY changed)
    Q_PROPERTY(int groupingIndex READ groupingIndex NOTIFY changed)
    Q_PROPERTY(QString searchText READ searchText NOTIFY changed)
    Q_PROPERTY(bool keyboardVisible READ keyboardVisible NOTIFY changed)
    // [{label, selected}]; empty outside the by-dish grouping.
    Q_PROPERTY(QVariantList categoryTabs READ categoryTabs NOTIFY changed)
    Q_PROPERTY(int columns READ columns NOTIFY changed)
    // Rows of cells the grid area is divided into.
    Q_PROPERTY(int rows READ rows NOTIFY changed)
    // [{kind: order|table|dish, index, ...}]
    Q_PROPERTY(QVariantList cards READ cards NOTIFY changed)
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY changed)
    Q_PROPERTY(bool showPageBar READ showPageBar NOTIFY changed)
    Q_PROPERTY(QString pageText READ pageText NOTIFY changed)
    Q_PROPERTY(bool canPrevious READ canPrevious NOTIFY changed)
    Q_PROPERTY(bool canNext READ canNext NOTIFY changed)

public:
    KdsRetreatFoodController(ScreenTools tools, KdsConfigNotifier &config, KdsStateNotifier &state,
                             KdsOrderDisplay &display, KdsOrderLoads &loads, KdsOrderWrites &writes,
                             QObject *parent = nullptr);

    KdsRetreatFoodTexts *texts() const { return m_texts; }
    bool dark() const;
    int dishFontSize() const;
    QVariantList reasons() const;
    QVariantList groupingTabs() const;
    int groupingIndex() const;
    QString searchText() const;
    bool keyboardVisible() const;
    QVariantList categoryTabs() const;
    int columns() const;
    int rows() const;
    double cellRatio() const { return m_cellRatio; }
    QVariantList cards() const;
    QString emptyText() const;
    bool showPageBar() const { return pageCount() >= 2; }
    QString pageText() const;
    bool canPrevious() const { return m_page > 0; }
    bool canNext() const { return m_page < pageCount() - 1; }

    const QString &reason() const { return m_reason; }
    int page() const { return m_page; }
    int pageCount() const;
    // The by-dish pages: every line with something not yet served or returned, in the state's order.
    Pages<KdsLine> dishPages() const;

    Q_INVOKABLE void back();
    Q_INVOKABLE void chooseReason(int index);
    Q_INVOKABLE void chooseGrouping(int mode);
    Q_INVOKABLE void chooseCategory(int index);
    Q_INVOKABLE void previousPage();
    Q_INVOKABLE void nextPage();
    Q_INVOKABLE void setGridSize(double width, double height);
    Q_INVOKABLE void editSearch(const QString &text);
    Q_INVOKABLE void submitSearch(const QString &text);
    Q_INVOKABLE void toggleKeyboard();
    Q_INVOKABLE void refresh();
    // A card of the current page tapped: a dish returns its line, a table or an order all its lines.
    Q_INVOKABLE void tapCard(int index);

    [[nodiscard]] merrow::Task<void> handleRetreat(SalesDetail line);
    [[nodiscard]] merrow::Task<void> executeRetreat(SalesDetail line, double qty);
    [[nodiscard]] merrow::Task<void> executeBatchRetreat(QList<SalesDetail> lines, QString label);

Q_SIGNALS:
    void changed();

private:
    const KdsConfig &config() const;
    const KdsState &state() const;
    bool permitted();
    QList<SalesDetail> linesOf(const std::optional<QString> &salesId) const;
    void clampPage();
    void runDetached(merrow::Task<void> task);
    void notice(const QString &text, NoticeTone tone, int ms);

    ScreenTools m_tools;
    KdsRetreatFoodTexts *m_texts = new KdsRetreatFoodTexts(m_tools.texts, this);
    KdsConfigNotifier &m_config;
    KdsStateNotifier &m_state;
    KdsOrderDisplay &m_display;
    KdsOrderLoads &m_loads;
    KdsOrderWrites &m_writes;
    QString m_reason;
    int m_page = 0;
    int m_category = 0;
    double m_gridWidth = 0;
    double m_gridHeight = 0;
    double m_cellRatio = 1;
    QString m_lastLayoutLine;
};

} // namespace kds
