#pragma once

#include "core/app_export.h"
#include "core/l10n/screen_texts.h"
#include "core/router/screen_tools.h"
#include "features/soldout/kds_sold_out_rules.h"

#include "merrow/core/task.h"
#include <QObject>
#include <QQmlEngine>
#include <QVariantList>

namespace kds {

class KdsConfigNotifier;
class KdsStateNotifier;
class CashierCommands;

// The sold-out list's own texts.
class KDS_APP_EXPORT KdsSoldOutTexts : public ScreenTexts
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the sold-out list")
    Q_PROPERTY(QString all MEMBER all NOTIFY changed)
    Q_PROPERTY(QString clear MEMBER clear NOTIFY changed)
    Q_PROPERTY(QString enter MEMBER enter NOTIFY changed)
    Q_PROPERTY(QString hint MEMBER hint NOTIFY changed)
    Q_PROPERTY(QString nameHeader MEMBER nameHeader NOTIFY changed)
    Q_PROPERTY(QString noEntries MEMBER noEntries NOTIFY changed)
    Q_PROPERTY(QString noGoods MEMBER noGoods NOTIFY changed)
    Q_PROPERTY(QString quantityHeader MEMBER quantityHeader NOTIFY changed)
    Q_PROPERTY(QString recover MEMBER recover NOTIFY changed)
    Q_PROPERTY(QString refresh MEMBER refresh NOTIFY changed)
    Q_PROPERTY(QString save MEMBER save NOTIFY changed)
    Q_PROPERTY(QString searchHint MEMBER searchHint NOTIFY changed)
    Q_PROPERTY(QString soldOut MEMBER soldOut NOTIFY changed)
    Q_PROPERTY(QString title MEMBER title NOTIFY changed)

public:
    explicit KdsSoldOutTexts(KdsTexts &texts, QObject *parent = nullptr)
        : ScreenTexts(texts, parent)
    {
        load();
    }

    QString title;
    QString all;
    QString noGoods;
    QString soldOut;
    QString searchHint;
    QString enter;
    QString refresh;
    QString nameHeader;
    QString quantityHeader;
    QString noEntries;
    QString recover;
    QString clear;
    QString save;
    QString hint;

protected:
    void reload(const KdsLocalizations &t) override;
};

// The sold-out list: a working list of sold-out entries with their quantities, loaded from and saved to the
// cashier PC, beside a paged grid of the store's goods (a snapshot of the master data taken at open) with
// category chips and a search. Nothing is stored on the display.
class KDS_APP_EXPORT KdsSoldOutController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("created by the router")
    Q_PROPERTY(kds::KdsSoldOutTexts *texts READ texts CONSTANT)
    Q_PROPERTY(bool dark READ dark CONSTANT)
    // [{label, selected}]: "全部" first, then the categories of the current chip page.
    Q_PROPERTY(QVariantList chips READ chips NOTIFY changed)
    Q_PROPERTY(bool canPreviousChips READ canPreviousChips NOTIFY changed)
    Q_PROPERTY(bool canNextChips READ canNextChips NOTIFY changed)
    // [{index, name, cateName, soldOut, listed}]
    Q_PROPERTY(QVariantList tiles READ tiles NOTIFY changed)
    Q_PROPERTY(QString goodsPageText READ goodsPageText NOTIFY changed)
    Q_PROPERTY(bool canPreviousGoods READ canPreviousGoods NOTIFY changed)
    Q_PROPERTY(bool canNextGoods READ canNextGoods NOTIFY changed)
    // [{index, name, quantity}]
    Q_PROPERTY(QVariantList entries READ entries NOTIFY changed)
    Q_PROPERTY(bool recoverNextDay READ recoverNextDay NOTIFY changed)
    // The commands to the cashier PC that change or replace the list, each once at a time: read (进入, 刷新),
    // saved, cleared, an entry deleted.
    Q_PROPERTY(kds::ScreenAction *loadAction READ loadAction CONSTANT)
    Q_PROPERTY(kds::ScreenAction *saveAction READ saveAction CONSTANT)
    Q_PROPERTY(kds::ScreenAction *clearAction READ clearAction CONSTANT)

public:
    KdsSoldOutController(ScreenTools tools, KdsConfigNotifier &config, KdsStateNotifier &state,
                         CashierCommands &cashier, QObject *parent = nullptr);

    KdsSoldOutTexts *texts() const { return m_texts; }
    bool dark() const { return m_dark; }
    QVariantList chips() const;
    bool canPreviousChips() const { return m_chipPage > 0; }
    bool canNextChips() const { return m_chipPage < int(m_chipPages.size()) - 1; }
    QVariantList tiles() const;
    QString goodsPageText() const;
    bool canPreviousGoods() const { return m_goodsPage > 0; }
    bool canNextGoods() const { return m_goodsPage < int(m_goodsPages.size()) - 1; }
    QVariantList entries() const;
    bool recoverNextDay() const { return m_recover; }
    ScreenAction *loadAction() const { return m_load; }
    ScreenAction *saveAction() const { return m_save; }
    ScreenAction *clearAction() const { return m_clear; }

    const QList<SoldoutItem> &goods() const { return m_goods; }
    const QList<SoldoutItem> &working() const { return m_working; }
    const QList<QList<SoldoutItem>> &goodsPages() const { return m_goodsPages; }

    Q_INVOKABLE void back();
    Q_INVOKABLE void chooseChip(int index); // 0: all
    Q_INVOKABLE void previousChips();
    Q_INVOKABLE void nextChips();
    Q_INVOKABLE void previousGoods();
    Q_INVOKABLE void nextGoods();
    Q_INVOKABLE void addGoods(int tile);
    // The quantity field of an entry: a whole number, else the entry is marked invalid until corrected.
    Q_INVOKABLE void editQuantity(int entry, const QString &text);
    Q_INVOKABLE void setSearchText(const QString &text);
    Q_INVOKABLE void submitSearch();
    Q_INVOKABLE void loadFromCashier();
    Q_INVOKABLE void save();
    Q_INVOKABLE void clearAll();
    Q_INVOKABLE void deleteEntry(int entry);
    Q_INVOKABLE void toggleRecover();

    [[nodiscard]] merrow::Task<void> getSelectOut();
    [[nodiscard]] merrow::Task<void> saveGoods();
    [[nodiscard]] merrow::Task<void> allDelete();
    [[nodiscard]] merrow::Task<void> oneDelete(int entry);
    [[nodiscard]] merrow::Task<void> searchData();
    [[nodiscard]] merrow::Task<void> recoverToggled();

Q_SIGNALS:
    void changed();

private:
    void buildGoodsPages(const std::optional<QString> &cateId);
    void notice(const QString &text);

    ScreenTools m_tools;
    KdsSoldOutTexts *m_texts = new KdsSoldOutTexts(m_tools.texts, this);
    CashierCommands &m_cashier;
    bool m_dark = false;
    QList<SoldoutItem> m_goods;
    QList<QList<SoldoutItem>> m_goodsPages;
    int m_goodsPage = 0;
    QList<QList<SoldoutCategory>> m_chipPages;
    int m_chipPage = 0;
    std::optional<QString> m_chosenCategory; // none: all
    QList<SoldoutItem> m_working;
    QSet<QString> m_invalid; // spuIds of working entries whose quantity field holds no whole number
    QString m_search;
    bool m_recover = false;
    ScreenAction *m_load = newScreenAction(m_tools, this);
    ScreenAction *m_save = newScreenAction(m_tools, this);
    ScreenAction *m_clear = newScreenAction(m_tools, this);
    ScreenAction *m_delete = newScreenAction(m_tools, this);
};

} // namespace kds
