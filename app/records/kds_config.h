#pragma once

#include "records/field_table.h"
#include "records/map_read.h"
#include "records/metric_sampler_config.h"

#include <QList>
#include <optional>

namespace kds {

using namespace Qt::StringLiterals;

struct KdsGridLayout;

// The mode this installation runs.
enum class SysModelType { kds, tn, tv, kqd, kdm, ksm };
// The production board of the kitchen mode.
enum class OutModelType { normal, split };
// The number that titles an order; stored as its position.
enum class PriorityMode { table = 0, mealNo = 1, serial = 2 };
// How a timeout is announced.
enum class KdsTimeoutAlertMode { alarm, voice };
// How the normal board groups its cards (held by the display state, declared beside the record).
enum class DisplayItemMode { byDish, byTable, byOrder };

struct SysModelTypeInfo
{
    SysModelType value;
    QString code;
    QString name; // Chinese name
    QString description; // Chinese description
};

KDS_APP_EXPORT const QList<SysModelTypeInfo> &allSysModelTypes();
KDS_APP_EXPORT const SysModelTypeInfo &info(SysModelType mode);
KDS_APP_EXPORT QString toCode(SysModelType mode);
KDS_APP_EXPORT QString toCode(OutModelType type);
KDS_APP_EXPORT QString toCode(KdsTimeoutAlertMode mode);
// The first value whose code equals the text exactly, else the fallback (kds, normal, alarm).
KDS_APP_EXPORT SysModelType sysModelTypeFromCode(const std::optional<QString> &code);
KDS_APP_EXPORT OutModelType outModelTypeFromCode(const std::optional<QString> &code);
KDS_APP_EXPORT KdsTimeoutAlertMode kdsTimeoutAlertModeFromCode(const std::optional<QString> &code);
KDS_APP_EXPORT QString alertModeLabel(KdsTimeoutAlertMode mode);
// Text forms "SysModelType.kds", "OutModelType.split", ...
KDS_APP_EXPORT QString textForm(SysModelType v);
KDS_APP_EXPORT QString textForm(OutModelType v);
KDS_APP_EXPORT QString textForm(PriorityMode v);
KDS_APP_EXPORT QString textForm(KdsTimeoutAlertMode v);
KDS_APP_EXPORT QString textForm(DisplayItemMode v);
// Localisation keys of a mode's name and description (sys_model_name_kds, sys_model_desc_kds, ...).
KDS_APP_EXPORT QString sysModelNameKey(SysModelType mode);
KDS_APP_EXPORT QString sysModelDescKey(SysModelType mode);
// A cashier address as typed: empty, an IP address or a host name (letters, digits, hyphens, dots).
KDS_APP_EXPORT bool isHostText(const QString &text);

#include "records/kds_config_fields.h"

namespace config_kind {
using Bool = bool;
using Int = qint64;
using Grid0 = qint64;
using Grid1 = qint64;
using Grid2 = qint64;
using Grid3 = qint64;
using Grid4 = qint64;
using Grid5 = qint64;
using BaseFz = qint64;
using Minutes = qint64;
using AddWindow = qint64;
using Text = QString;
using OptText = std::optional<QString>;
using LangText = QString;
using EngineText = std::optional<QString>;
using OutModel = OutModelType;
using SysModel = SysModelType;
using AlertMode = KdsTimeoutAlertMode;
using Priority = PriorityMode;
using Real = double;
using AlarmCount = qint64;
using TimeoutBool = bool;
using AutoInspect = bool;
using Sampler = MetricSamplerConfig;
} // namespace config_kind

// What the configuration's readers have beside the map: the screen's grid, whose values the grid settings
// fall back to (the current screen's when none is given).
struct KdsConfigReadContext : FieldReadContext
{
    const KdsGridLayout *layout = nullptr;
};

// Every setting of this display, one immutable value. The members are named after the storage keys
// (lower camel case); copy-with is a plain copy followed by assignment, which neither checks nor clamps.
struct KDS_APP_EXPORT KdsConfig
{
#define KDS_CONFIG_DECLARE(kind, KEY, member, init, form) config_kind::kind member = init;
    KDS_CONFIG_FIELDS(KDS_CONFIG_DECLARE)
#undef KDS_CONFIG_DECLARE

    // The record with every default; the holder starts from it and a reset returns to it.
    static const KdsConfig &initial();
    // The settings' table (KDS_CONFIG_FIELDS): reader, writer, equality and the settings screens' forms.
    static const FieldTable<KdsConfig, KdsConfigReadContext> &fields();

    // Reads the flat map form; the grid settings fall back to the current screen's layout. Throws
    // TypeError (or RangeError for PRIORITY) at the first wrongly typed key: then no record is built.
    static KdsConfig fromMap(const Json &map);
    static KdsConfig fromMap(const Json &map, const KdsGridLayout &screen);
    // Every setting in declaration order, enumerations as their codes, the sampler settings last.
    Json toMap() const;

    // The record with the settings the map names read over it, each by its own field's rule as fromMap reads
    // it (the cashier's settings push); keys that name no setting are left out. Throws TypeError (or
    // RangeError) at the first wrongly typed value; then no record is built.
    KdsConfig withEntries(const Json &entries, const KdsGridLayout &screen) const;

    // The value toMap writes under key; null for a key it does not write.
    Json getConfigValue(const QString &key) const;
    // true for true, the texts "true" and "1", and the integer 1; false for anything else.
    bool getBoolConfigValue(const QString &key) const;

    static qint64 parseGrid(const Json &value, qint64 fallback);
    static qint64 clampGrid(qint64 n);

    double effectiveKdsVoiceRate() const;
    qint64 effectiveQtyFz() const;
    qint64 effectiveMarkFz() const;
    qint64 effectiveDetailFz() const;

    // The storage keys in declaration order.
    static const QStringList &keys();

    bool operator==(const KdsConfig &other) const;
};

} // namespace kds
