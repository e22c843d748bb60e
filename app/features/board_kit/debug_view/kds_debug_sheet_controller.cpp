/*
 * Turns the debug sections into nested lists and maps that QML can read, and works out the column
 * layout for a given width. The sheet and the copied JSON both draw on the sections taken at
 * construction.
 */
#include "features/board_kit/debug_view/kds_debug_sheet_controller.h"

#include "core/router/screen_tools.h"

#include <QClipboard>
#include <QGuiApplication>

using namespace Qt::StringLiterals;

namespace kds {

KdsDebugSheetController::KdsDebugSheetController(DialogService &dialogs, QString savedNotice, QString title,
                                                 QList<KdsDebugSection> sections)
    : m_dialogs(dialogs)
    , m_savedNotice(std::move(savedNotice))
    , m_title(std::move(title))
    , m_sections(std::move(sections))
{ }

QUrl KdsDebugSheetController::component()
{
    return qmlModuleSource(u"features/board_kit/debug_view/KdsDebugSheet.qml"_s);
}

QVariantList KdsDebugSheetController::sectionList() const
{
    QVariantList list;
    for (const KdsDebugSection &section : m_sections) {
        QVariantList fields;
        // An absent value becomes the text "null" here and looks the same as a field holding that
        // word; jsonText keeps the two apart by quoting only the latter.
        for (const KdsDebugField &field : section.fields)
            fields.append(QVariantMap{{u"label"_s, field.label}, {u"value"_s, field.value.value_or(u"null"_s)}});
        list.append(QVariantMap{{u"title"_s, section.title}, {u"fields"_s, fields}});
    }
    return list;
}

QString KdsDebugSheetController::copyText()
{
    return u"复制"_s;
}

int KdsDebugSheetController::columnsFor(qreal width)
{
    return width >= twoColumnWidth ? 2 : 1;
}

// At a width of 560 each cell gets (560 - 12) / 2 = 274; at 559 the single cell takes the full
// width.
qreal KdsDebugSheetController::cellWidth(qreal width)
{
    return columnsFor(width) == 2 ? (width - columnGap) / 2 : width;
}

void KdsDebugSheetController::copy()
{
    // Only a GUI application has a clipboard.
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        QGuiApplication::clipboard()->setText(KdsDebugInspector::jsonText(m_sections, m_title));
    m_dialogs.showNotice(Notice{m_savedNotice});
}

} // namespace kds
