/*
 * Supplies the SQL that creates the tables of each database category and the numbered steps that
 * upgrade older files. Each statement is paired with the name of its table, which lets
 * migrationsFor pick the steps that concern a category. creationList describes a new file and
 * migrationSteps the way up for an existing one, so a schema change usually touches both. The
 * public methods strip the table names again and hand out plain SQL in the order it is listed
 * here.
 */
#include "records/kds_schema_provider.h"

#include <QSet>

namespace kds {

using merrow::DatabaseCategory;
using merrow::SqlText;

namespace {

// One statement and the table it creates or changes.
struct Statement
{
    // Must name the same table as the SQL beside it, because migrationsFor filters by this text
    // alone; a misspelt name would drop the step without an error. Only the pointer is kept, so
    // pass a string literal.
    const char *table;
    SqlText sql;
    // True for index statements as well, since they are listed together with the creation of their
    // table.
    bool creates = false;
};

// For a statement that brings its table into being; migrationsFor keeps it for every category and
// counts the table as present from there on.
Statement create(const char *table, SqlText sql)
{
    return Statement{table, std::move(sql), true};
}

// For a statement that needs an existing table; migrationsFor keeps it only where the category
// already has that table.
Statement alter(const char *table, SqlText sql)
{
    return Statement{table, std::move(sql), false};
}

// ---- Tables ----------------------------------------------------------------------------------------------

const SqlText kPrintJobs =
    "CREATE TABLE IF NOT EXISTS print_jobs (id TEXT PRIMARY KEY, time INTEGER NOT NULL, "
    "docType TEXT NOT NULL, salesNo TEXT NOT NULL DEFAULT '', channel TEXT NOT NULL DEFAULT '', "
    "status INTEGER NOT NULL DEFAULT 0, copies INTEGER NOT NULL DEFAULT 1, "
    "printerName TEXT NOT NULL DEFAULT '', driverName TEXT NOT NULL DEFAULT '', "
    "ip TEXT NOT NULL DEFAULT '', port INTEGER NOT NULL DEFAULT 0, mac TEXT NOT NULL DEFAULT '', "
    "bleMac TEXT NOT NULL DEFAULT '', cloudId TEXT NOT NULL DEFAULT '', "
    "linkType TEXT NOT NULL DEFAULT '', detailLines TEXT NOT NULL DEFAULT '[]', "
    "error TEXT NOT NULL DEFAULT '', reprint_count INTEGER NOT NULL DEFAULT 0, "
    "paperFeed INTEGER NOT NULL DEFAULT 0, beep INTEGER NOT NULL DEFAULT 1, templateId TEXT)";
// Has to run after kPrintJobs, as an index cannot be created on a missing table; the lists below
// keep that order.
const SqlText kPrintJobsIndex = "CREATE INDEX IF NOT EXISTS idx_print_jobs_time ON print_jobs(time)";

const SqlText kCategories =
    "CREATE TABLE IF NOT EXISTS categories (id TEXT PRIMARY KEY, name TEXT NOT NULL, icon TEXT, "
    "sortOrder INTEGER DEFAULT 0, isActive INTEGER DEFAULT 1)";
// categoryId may be null, so a product can exist without a category. SQLite checks foreign keys
// only on connections that switch the check on.
const SqlText kProducts = "CREATE TABLE IF NOT EXISTS products (id TEXT PRIMARY KEY, name TEXT NOT NULL, "
                          "price REAL NOT NULL, categoryId TEXT, description TEXT, stock INTEGER DEFAULT 0, "
                          "isSoldOut INTEGER DEFAULT 0, imageUrl TEXT, preparationTime INTEGER DEFAULT 5, "
                          "FOREIGN KEY (categoryId) REFERENCES categories(id))";
// The times differ in form: createdAt and completedAt are text and startedAt is an integer, so
// convert before comparing them.
const SqlText kOrders = "CREATE TABLE IF NOT EXISTS orders (id TEXT PRIMARY KEY, tableNumber TEXT NOT NULL, "
                        "waiterName TEXT, status INTEGER NOT NULL, priority INTEGER NOT NULL, createdAt TEXT NOT NULL, "
                        "startedAt INTEGER, completedAt TEXT, note TEXT, estimatedTime INTEGER DEFAULT 15, "
                        "orderType INTEGER DEFAULT 0)";
// Each item holds its own name and price, so it can be read without joining products, and
// productId is not tied to that table by a foreign key. orderId is, and without a delete action:
// where the check is on, an order's items must go before the order.
const SqlText kOrderItems = "CREATE TABLE IF NOT EXISTS order_items (id TEXT PRIMARY KEY, orderId TEXT NOT NULL, "
                            "productId TEXT NOT NULL, name TEXT NOT NULL, quantity INTEGER NOT NULL, "
                            "status INTEGER NOT NULL, category TEXT, price REAL, note TEXT, startedAt TEXT, "
                            "FOREIGN KEY (orderId) REFERENCES orders(id))";
// The columns that versions 2 to 9 and 14 add to older files are already part of this text. A new
// printer column belongs both here and in a new migration, or new and upgraded files would differ.
const SqlText kPrinters = "CREATE TABLE IF NOT EXISTS printers (id TEXT PRIMARY KEY, name TEXT NOT NULL, "
                          "connectionType INTEGER NOT NULL, usageType INTEGER NOT NULL DEFAULT 0, address TEXT, "
                          "port INTEGER DEFAULT 9100, isDefault INTEGER DEFAULT 0, isEnabled INTEGER DEFAULT 1, "
                          "linkType TEXT, printerTypes TEXT DEFAULT '', copies INTEGER DEFAULT 1, "
                          "copyConfig TEXT DEFAULT '', templateId TEXT, templateConfig TEXT DEFAULT '', "
                          "driverName TEXT, spoolerName TEXT, mac TEXT, brand TEXT, model TEXT, deviceNo TEXT, "
                          "printMode TEXT DEFAULT 'command', paperFeed INTEGER DEFAULT 0, beep INTEGER DEFAULT 1, "
                          "paperWidth INTEGER, createdTime TEXT, createdBy TEXT, lastUpdateBy TEXT, "
                          "lastUpdateTime TEXT)";
// Every column but id has a default, so inserting a row with just an id yields a complete set of
// settings.
const SqlText kSystemSettings =
    "CREATE TABLE IF NOT EXISTS system_settings (id TEXT PRIMARY KEY, restaurantName TEXT DEFAULT '餐厅名称', "
    "kitchenName TEXT DEFAULT '后厨', maxDisplayOrders INTEGER DEFAULT 20, warningTime INTEGER DEFAULT 10, "
    "timeoutTime INTEGER DEFAULT 15, soundEnabled INTEGER DEFAULT 1, autoPrint INTEGER DEFAULT 0, "
    "showOverdueAlert INTEGER DEFAULT 1, themeMode TEXT DEFAULT 'light', primaryColor TEXT DEFAULT 'orange', "
    "backgroundTheme TEXT DEFAULT 'classic', customBackgroundColor TEXT DEFAULT '#F5F5F5', "
    "fontSize INTEGER DEFAULT 16, gridColumns INTEGER DEFAULT 2, gridRows INTEGER DEFAULT 4, "
    "displayMode TEXT DEFAULT 'order', showPendingTab INTEGER DEFAULT 1, showPreparingTab INTEGER DEFAULT 1, "
    "showWaitingTab INTEGER DEFAULT 1, showRefreshButton INTEGER DEFAULT 1, showClearButton INTEGER DEFAULT 1, "
    "showInventoryButton INTEGER DEFAULT 1, showSettingsButton INTEGER DEFAULT 1, "
    "showSearchButton INTEGER DEFAULT 1, showHistoryButton INTEGER DEFAULT 1)";
// The UNIQUE version lets each version be recorded once; a second plain insert of the same number
// is refused.
const SqlText kMigrations =
    "CREATE TABLE IF NOT EXISTS migrations (id INTEGER PRIMARY KEY AUTOINCREMENT, "
    "version INTEGER NOT NULL UNIQUE, migrationName TEXT NOT NULL, executedAt INTEGER NOT NULL)";

// One row per target within a type: the same target_id may appear under two types, but repeating
// the pair is a conflict, so a change has to update or replace the row.
const SqlText kDisplayScope = "CREATE TABLE IF NOT EXISTS display_scope (id INTEGER PRIMARY KEY AUTOINCREMENT, "
                              "type TEXT NOT NULL, target_id TEXT NOT NULL, target_name TEXT, target_code TEXT, "
                              "is_show INTEGER NOT NULL DEFAULT 1, created_time TEXT, last_update_time TEXT, "
                              "UNIQUE(type, target_id))";
const SqlText kDisplayScopeIndex = "CREATE INDEX IF NOT EXISTS idx_display_scope_type ON display_scope(type)";

// Here printer_link_type stands in the middle, while an upgraded file has it near the end, where
// version 18 appended it. Address the columns by name, not by position.
const SqlText kItemTraceLog =
    "CREATE TABLE IF NOT EXISTS item_trace_log (id INTEGER PRIMARY KEY AUTOINCREMENT, "
    "trace_time INTEGER NOT NULL, trace_time_text TEXT, event_type TEXT NOT NULL, stage TEXT, "
    "item_id TEXT, spu_id TEXT, item_code TEXT, item_name TEXT, sales_id TEXT, sales_no TEXT, "
    "table_id TEXT, table_code TEXT, table_name TEXT, sales_table_id TEXT, out_model TEXT, "
    "display_mode TEXT, qty REAL, result TEXT, printer_name TEXT, printer_link_type TEXT, "
    "error TEXT, operator TEXT, device_id TEXT, job_id INTEGER, qty_detail TEXT)";
// The table as version 17 created it, before printer_link_type (18) and qty_detail (19).
const SqlText kItemTraceLogV17 =
    "CREATE TABLE IF NOT EXISTS item_trace_log (id INTEGER PRIMARY KEY AUTOINCREMENT, "
    "trace_time INTEGER NOT NULL, trace_time_text TEXT, event_type TEXT NOT NULL, "
    "stage TEXT, item_id TEXT, spu_id TEXT, item_code TEXT, item_name TEXT, sales_id TEXT, "
    "sales_no TEXT, table_id TEXT, table_code TEXT, table_name TEXT, sales_table_id TEXT, "
    "out_model TEXT, display_mode TEXT, qty REAL, result TEXT, printer_name TEXT, "
    "error TEXT, operator TEXT, device_id TEXT, job_id INTEGER)";
// Shared by the creation list and version 17, so only columns that version 17 already has can be
// indexed here. An index on qty_detail, for example, would fail there, because that column arrives
// with version 19.
const QList<SqlText> kItemTraceIndexes = {
    "CREATE INDEX IF NOT EXISTS idx_item_trace_time ON item_trace_log(trace_time)",
    "CREATE INDEX IF NOT EXISTS idx_item_trace_item_id ON item_trace_log(item_id)",
    "CREATE INDEX IF NOT EXISTS idx_item_trace_item_code ON item_trace_log(item_code)",
    "CREATE INDEX IF NOT EXISTS idx_item_trace_spu_id ON item_trace_log(spu_id)",
    "CREATE INDEX IF NOT EXISTS idx_item_trace_sales_no ON item_trace_log(sales_no)",
};
// Keyed by item_id, so an item has a single row, and a later write for it has to update or replace
// that row.
const SqlText kItemTraceState = "CREATE TABLE IF NOT EXISTS item_trace_state (item_id TEXT PRIMARY KEY, total REAL, "
                                "returned REAL, made REAL, out REAL, updated_ms INTEGER)";

// LogDao fills level, message, data and timestamp; stackTrace, route and userId accept null and
// stay null in its rows.
const SqlText kAppLogs = "CREATE TABLE IF NOT EXISTS app_logs (id INTEGER PRIMARY KEY AUTOINCREMENT, "
                         "level TEXT NOT NULL, message TEXT NOT NULL, data TEXT, stackTrace TEXT, "
                         "timestamp INTEGER NOT NULL, route TEXT, userId TEXT)";
const SqlText kMetricSamples = "CREATE TABLE IF NOT EXISTS metric_samples (id INTEGER PRIMARY KEY AUTOINCREMENT, "
                               "sample_time INTEGER NOT NULL, period TEXT NOT NULL, cpu_percent REAL, "
                               "mem_used_mb REAL, mem_total_mb REAL, mem_percent REAL, disk_total_gb REAL, "
                               "disk_free_gb REAL, disk_percent REAL, net_latency_ms REAL, raw_json TEXT)";
const SqlText kMetricSamplesIndex = "CREATE INDEX IF NOT EXISTS idx_metric_samples_time ON metric_samples(sample_time)";

// The creation list of a category, each statement with its table.
QList<Statement> creationList(DatabaseCategory category)
{
    // Within each list a table comes before its indexes, and that order must survive any edit.
    switch (category) {
    case DatabaseCategory::base: {
        QList<Statement> list = {
            create("print_jobs", kPrintJobs),
            create("print_jobs", kPrintJobsIndex),
            create("categories", kCategories),
            create("products", kProducts),
            create("orders", kOrders),
            create("order_items", kOrderItems),
            create("printers", kPrinters),
            create("system_settings", kSystemSettings),
            create("migrations", kMigrations),
            create("display_scope", kDisplayScope),
            create("display_scope", kDisplayScopeIndex),
            create("item_trace_log", kItemTraceLog),
        };
        for (const SqlText &index : kItemTraceIndexes)
            list.append(create("item_trace_log", index));
        list.append(create("item_trace_state", kItemTraceState));
        return list;
    }
    // A new file of this category starts without tables, yet migrationsFor still gives it the ones
    // that migrations create, such as display_scope in version 16.
    case DatabaseCategory::business:
        return {};
    // The same two statements as in the base list, so print_jobs has one shape in both files.
    case DatabaseCategory::print:
        return {create("print_jobs", kPrintJobs), create("print_jobs", kPrintJobsIndex)};
    case DatabaseCategory::log:
        return {create("app_logs", kAppLogs), create("metric_samples", kMetricSamples),
                create("metric_samples", kMetricSamplesIndex)};
    }
    // Reached only by a value without a case above, which gets no tables.
    return {};
}

// ---- Migrations ------------------------------------------------------------------------------------------

const std::map<int, QList<Statement>> &migrationSteps()
{
    // Built once, on the first call, and then shared by migrations and migrationsFor. The map
    // iterates in ascending version order, which migrationsFor depends on.
    static const std::map<int, QList<Statement>> steps = [] {
        std::map<int, QList<Statement>> m;
        // ADD COLUMN has no "if not exists" form in SQLite, so a step that runs twice on one file
        // fails on the duplicate column. Existing rows take the default: an older printer reads
        // copies 1 and printerTypes '', and null where no default is given.
        m[2] = {
            alter("printers", "ALTER TABLE printers ADD COLUMN linkType TEXT"),
            alter("printers", "ALTER TABLE printers ADD COLUMN printerTypes TEXT DEFAULT ''"),
            alter("printers", "ALTER TABLE printers ADD COLUMN copies INTEGER DEFAULT 1"),
            alter("printers", "ALTER TABLE printers ADD COLUMN templateId TEXT"),
            alter("printers", "ALTER TABLE printers ADD COLUMN driverName TEXT"),
            alter("printers", "ALTER TABLE printers ADD COLUMN mac TEXT"),
            alter("printers", "ALTER TABLE printers ADD COLUMN brand TEXT"),
            alter("printers", "ALTER TABLE printers ADD COLUMN model TEXT"),
            alter("printers", "ALTER TABLE printers ADD COLUMN deviceNo TEXT"),
        };
        m[3] = {alter("printers", "ALTER TABLE printers ADD COLUMN copyConfig TEXT DEFAULT ''")};
        m[4] = {alter("printers", "ALTER TABLE printers ADD COLUMN templateConfig TEXT DEFAULT ''")};
        m[5] = {alter("printers", "ALTER TABLE printers ADD COLUMN spoolerName TEXT")};
        m[6] = {alter("printers", "ALTER TABLE printers ADD COLUMN printMode TEXT DEFAULT 'command'")};
        // No defaults here, so printers saved earlier have null in these four columns.
        m[7] = {
            alter("printers", "ALTER TABLE printers ADD COLUMN createdTime TEXT"),
            alter("printers", "ALTER TABLE printers ADD COLUMN createdBy TEXT"),
            alter("printers", "ALTER TABLE printers ADD COLUMN lastUpdateBy TEXT"),
            alter("printers", "ALTER TABLE printers ADD COLUMN lastUpdateTime TEXT"),
        };
        m[8] = {alter("printers", "ALTER TABLE printers ADD COLUMN paperFeed INTEGER DEFAULT 0")};
        m[9] = {alter("printers", "ALTER TABLE printers ADD COLUMN beep INTEGER DEFAULT 1")};
        m[10] = {alter("print_jobs", "ALTER TABLE print_jobs ADD COLUMN reprint_count INTEGER DEFAULT 0")};
        // Jobs stored earlier read as paperFeed 0 and beep 1, the same defaults that kPrintJobs
        // gives.
        m[11] = {
            alter("print_jobs", "ALTER TABLE print_jobs ADD COLUMN paperFeed INTEGER DEFAULT 0"),
            alter("print_jobs", "ALTER TABLE print_jobs ADD COLUMN beep INTEGER DEFAULT 1"),
        };
        // Uses the text of the log file's creation list; IF NOT EXISTS makes it do nothing where
        // the table is already there.
        m[12] = {create("metric_samples", kMetricSamples), create("metric_samples", kMetricSamplesIndex)};
        // Version 12 has made metric_samples known for every category by now, so migrationsFor
        // keeps these two for all of them.
        m[13] = {
            alter("metric_samples", "ALTER TABLE metric_samples ADD COLUMN net_gateway_latency_ms REAL"),
            alter("metric_samples", "ALTER TABLE metric_samples ADD COLUMN net_public_dns_latency_ms REAL"),
        };
        m[14] = {alter("printers", "ALTER TABLE printers ADD COLUMN paperWidth INTEGER")};
        m[15] = {alter("print_jobs", "ALTER TABLE print_jobs ADD COLUMN templateId TEXT")};
        // Runs the current creation text. If a later version adds a column to display_scope, this
        // step needs a frozen copy of the old text, as version 17 has.
        m[16] = {create("display_scope", kDisplayScope), create("display_scope", kDisplayScopeIndex)};
        // The frozen text is needed: the current one already contains printer_link_type, and
        // version 18 would then fail when adding it again.
        QList<Statement> v17 = {create("item_trace_log", kItemTraceLogV17)};
        for (const SqlText &index : kItemTraceIndexes)
            v17.append(create("item_trace_log", index));
        m[17] = v17;
        // Together with version 19 this brings a version 17 table to the columns of kItemTraceLog;
        // rows traced earlier have null in both.
        m[18] = {alter("item_trace_log", "ALTER TABLE item_trace_log ADD COLUMN printer_link_type TEXT")};
        m[19] = {alter("item_trace_log", "ALTER TABLE item_trace_log ADD COLUMN qty_detail TEXT")};
        m[20] = {create("item_trace_state", kItemTraceState)};
        return m;
    }();
    return steps;
}

} // namespace

QList<SqlText> KdsSchemaProvider::tableStatements(DatabaseCategory category) const
{
    QList<SqlText> list;
    for (const Statement &s : creationList(category))
        list.append(s.sql);
    return list;
}

QList<SqlText> KdsSchemaProvider::indexStatements(DatabaseCategory) const
{
    return {};
}

std::map<int, QList<SqlText>> KdsSchemaProvider::migrations() const
{
    std::map<int, QList<SqlText>> map;
    // Keeps the order inside each version, which matters in version 17, where the indexes follow
    // their table. Nothing is filtered by category here.
    for (const auto &[version, steps] : migrationSteps())
        for (const Statement &s : steps)
            map[version].append(s.sql);
    return map;
}

std::map<int, QList<SqlText>> KdsSchemaProvider::migrationsFor(DatabaseCategory category) const
{
    // Starts with the tables of the category's own creation list and only grows while the versions
    // are walked upwards.
    QSet<QString> tables;
    for (const Statement &s : creationList(category))
        tables.insert(QString::fromLatin1(s.table));
    std::map<int, QList<SqlText>> map;
    for (const auto &[version, steps] : migrationSteps()) {
        QList<SqlText> &kept = map[version]; // an emptied version still advances the file's version
        for (const Statement &s : steps) {
            // Must come before the test below, so that the creating statement itself is kept. For
            // the print file, version 17 adds item_trace_log to the set and version 18 may alter
            // it; printers never gets in, so version 2 ends up as an empty list.
            if (s.creates)
                tables.insert(QString::fromLatin1(s.table));
            if (tables.contains(QString::fromLatin1(s.table)))
                kept.append(s.sql);
        }
    }
    return map;
}

} // namespace kds
