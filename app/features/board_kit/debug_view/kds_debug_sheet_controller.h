#pragma once

#include "core/ui/dialog_service.h"
#include "features/board_kit/debug_view/kds_debug_view.h"

#include <QVariantList>

namespace kds {

// The debug sheet: the view's title and sections as the sheet lays them out, and the copy of its JSON
// text to the clipboard. It keeps the records as they were at the long press.
class KDS_APP_EXPORT KdsDebugSheetController : public DialogContentController
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the debug inspector")
    Q_PROPERTY(QString title READ title CONSTANT)
    // [{title, fields: [{label, value}]}], absent values as "null".
    Q_PROPERTY(QVariantList sections READ sectionList CONSTANT)
    Q_PROPERTY(QString copyText READ copyText CONSTANT)

public:
    KdsDebugSheetController(DialogService &dialogs, QString savedNotice, QString title,
                            QList<KdsDebugSection> sections);

    // The sheet's QML component.
    static QUrl component();
    // Fields flow in two columns from this width of the section on.
    static constexpr qreal twoColumnWidth = 560;
    static constexpr qreal columnGap = 12;

    QString title() const { return m_title; }
    const QList<KdsDebugSection> &sections() const { return m_sections; }
    QVariantList sectionList() const;
    static QString copyText();

    // The number of columns of a section's fields at this width.
    Q_INVOKABLE static int columnsFor(qreal width);
    // The width of one field's cell at this width of the section.
    Q_INVOKABLE static qreal cellWidth(qreal width);
    // Puts the JSON text on the clipboard and shows the saved notice.
    Q_INVOKABLE void copy();

private:
    DialogService &m_dialogs;
    QString m_savedNotice;
    QString m_title;
    QList<KdsDebugSection> m_sections;
};

} // namespace kds
