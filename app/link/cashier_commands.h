#pragma once

#include "link/cashier_messages.h"
#include "merrow/core/task.h"
#include "records/kds_config.h"
#include "records/kds_models.h"

namespace kds {

// The cashier link as the screens reach it: each request a screen makes of the cashier PC, a typed request in and
// a typed reply out. The link builds the message and reads the reply; no screen sees the cashier's JSON. Like
// every command of the link, these never throw: a failure is a reply with success false and a msg (the
// envelope of a failed reply keeps its data, where the failure notice finds the cashier's reason).
// KdsWsService is the one implementation.
class KDS_APP_EXPORT CashierCommands
{
public:
    virtual ~CashierCommands() = default;

    // --- the connection and the login ---
    // Opens the link to ip:port; completes when the first attempt has ended.
    [[nodiscard]] virtual merrow::Task<void> connect(QString ip, int port) = 0;
    virtual void disconnect() = 0;
    virtual bool isConnected() const = 0;
    // The full address with its query, or nothing.
    virtual std::optional<QString> currentUrl() const = 0;
    // LOGIN with the staff member's code and password, this device's time (ms since the epoch), its working
    // mode and the application's version.
    [[nodiscard]] virtual merrow::Task<CashierReply<LoginReply>>
    login(QString staffCode, QString password, qint64 loginNowTime, SysModelType mode, QString version) = 0;

    // --- the sold-out list ---
    // LOADSELECTOUT: the cashier's sold-out rows.
    [[nodiscard]] virtual merrow::Task<CashierReply<SoldoutRows>> loadSoldOut() = 0;
    // SAVESELECTOUT: the entries with their quantities.
    [[nodiscard]] virtual merrow::Task<KdsWsMessage> saveSoldOut(QList<SoldoutItem> entries) = 0;
    // DELECTSELECTOUT: the entries taken off the list.
    [[nodiscard]] virtual merrow::Task<KdsWsMessage> deleteSoldOut(QList<SoldoutItem> entries) = 0;
    // SEARCHSELECTOUT: the goods the key finds.
    [[nodiscard]] virtual merrow::Task<CashierReply<SoldoutRows>> searchSoldOut(QString key) = 0;
    // UPDATESYSSETTING of the cashier's clearZeroPerDay: the sold-out list restored the next day, or not.
    [[nodiscard]] virtual merrow::Task<KdsWsMessage> saveSoldOutRecovery(bool nextDay) = 0;

    // --- the take-number kiosk ---
    // TAKEQUEUENUM: a queue ticket for this many persons (a whole number as text) and a mobile number.
    [[nodiscard]] virtual merrow::Task<KdsWsMessage> takeNumber(QString persons, QString phone) = 0;

    // --- the cashier PC's own printers ---
    // ADDPRINTER.
    [[nodiscard]] virtual merrow::Task<KdsWsMessage> addCashierPrinter(CashierPrinter printer) = 0;
    // UPDATEPRINTER; a printer without an id the cashier can take fails without being sent.
    [[nodiscard]] virtual merrow::Task<KdsWsMessage> updateCashierPrinter(CashierPrinter printer) = 0;
    // SCANBLUETOOTH: the devices the cashier PC found (it may take up to 15 s).
    [[nodiscard]] virtual merrow::Task<CashierReply<BluetoothScan>> scanBluetooth() = 0;

    // --- the dish scope ---
    // KDSITEMSET: every dish with this display's switch and minutes, and the device.
    [[nodiscard]] virtual merrow::Task<KdsWsMessage> kdsItemSet(KdsDevice device, QList<KdsItemSetting> items) = 0;
};

} // namespace kds
