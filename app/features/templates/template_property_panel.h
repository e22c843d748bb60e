#pragma once

#include "core/app_export.h"

#include <QObject>
#include <QQmlEngine>
#include <QString>

namespace kds {

// What the template editor's property panel shows of the selected body line or header/footer element.
// A field the selection does not have keeps its empty value (no caption, switch off, size normal).
struct TemplatePanelView
{
    // "field", "text", "separator", "blank" or "itemRow" for a body line; "text" or "image" for an element.
    QString type;
    QString title;
    QString subtitle;
    QString description;
    // The text field: a field's label, a text line's or text element's content.
    bool hasField = false;
    // Names the selected line or element, so that a width typed that is no number stays in its field.
    QString fieldKey;
    QString fieldCaption;
    QString fieldHint;
    QString fieldText;
    // The dish rows' own sizes (indexes of the font options) and switches.
    QString attrCaption;
    QString addCaption;
    QString remarkCaption;
    int attrFont = 0;
    int addFont = 0;
    int remarkFont = 0;
    QString showRemarkCaption;
    QString showPriceCaption;
    bool showRemark = false;
    bool showPrice = false;
    // A picture element: its picture (a data URL), upload and clear, and the print width.
    bool isImage = false;
    QString imageCaption;
    bool hasImage = false;
    QString imageSource;
    QString noImageText;
    QString uploadText;
    QString clearText;
    QString widthCaption;
    QString widthText;
    // The style block: alignment and font size by index of their options, and bold.
    int align = 0;
    bool hasFont = false;
    int fontSize = 0;
    bool hasBold = false;
    bool bold = false;
    bool canMoveUp = false;
    bool canMoveDown = false;

    bool operator==(const TemplatePanelView &) const = default;
};

// The property panel as the editor's page binds to it: one object for the editor's life whose properties
// change with the selection, so that a binding is re-read only when what the panel shows changes.
//   TextField { text: root.controller.panel.fieldText }
class KDS_APP_EXPORT TemplatePropertyPanel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the template editor")
    Q_PROPERTY(QString type READ type NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY changed)
    Q_PROPERTY(QString description READ description NOTIFY changed)
    Q_PROPERTY(bool hasField READ hasField NOTIFY changed)
    Q_PROPERTY(QString fieldKey READ fieldKey NOTIFY changed)
    Q_PROPERTY(QString fieldCaption READ fieldCaption NOTIFY changed)
    Q_PROPERTY(QString fieldHint READ fieldHint NOTIFY changed)
    Q_PROPERTY(QString fieldText READ fieldText NOTIFY changed)
    Q_PROPERTY(QString attrCaption READ attrCaption NOTIFY changed)
    Q_PROPERTY(QString addCaption READ addCaption NOTIFY changed)
    Q_PROPERTY(QString remarkCaption READ remarkCaption NOTIFY changed)
    Q_PROPERTY(int attrFont READ attrFont NOTIFY changed)
    Q_PROPERTY(int addFont READ addFont NOTIFY changed)
    Q_PROPERTY(int remarkFont READ remarkFont NOTIFY changed)
    Q_PROPERTY(QString showRemarkCaption READ showRemarkCaption NOTIFY changed)
    Q_PROPERTY(QString showPriceCaption READ showPriceCaption NOTIFY changed)
    Q_PROPERTY(bool showRemark READ showRemark NOTIFY changed)
    Q_PROPERTY(bool showPrice READ showPrice NOTIFY changed)
    Q_PROPERTY(bool isImage READ isImage NOTIFY changed)
    Q_PROPERTY(QString imageCaption READ imageCaption NOTIFY changed)
    Q_PROPERTY(bool hasImage READ hasImage NOTIFY changed)
    Q_PROPERTY(QString imageSource READ imageSource NOTIFY changed)
    Q_PROPERTY(QString noImageText READ noImageText NOTIFY changed)
    Q_PROPERTY(QString uploadText READ uploadText NOTIFY changed)
    Q_PROPERTY(QString clearText READ clearText NOTIFY changed)
    Q_PROPERTY(QString widthCaption READ widthCaption NOTIFY changed)
    Q_PROPERTY(QString widthText READ widthText NOTIFY changed)
    Q_PROPERTY(int align READ align NOTIFY changed)
    Q_PROPERTY(bool hasFont READ hasFont NOTIFY changed)
    Q_PROPERTY(int fontSize READ fontSize NOTIFY changed)
    Q_PROPERTY(bool hasBold READ hasBold NOTIFY changed)
    Q_PROPERTY(bool bold READ bold NOTIFY changed)
    Q_PROPERTY(bool canMoveUp READ canMoveUp NOTIFY changed)
    Q_PROPERTY(bool canMoveDown READ canMoveDown NOTIFY changed)

public:
    using QObject::QObject;

    const TemplatePanelView &view() const { return m_view; }
    // Shows another view; nothing is announced when it shows the same.
    void show(TemplatePanelView view)
    {
        if (view == m_view)
            return;
        m_view = std::move(view);
        Q_EMIT changed();
    }

    QString type() const { return m_view.type; }
    QString title() const { return m_view.title; }
    QString subtitle() const { return m_view.subtitle; }
    QString description() const { return m_view.description; }
    bool hasField() const { return m_view.hasField; }
    QString fieldKey() const { return m_view.fieldKey; }
    QString fieldCaption() const { return m_view.fieldCaption; }
    QString fieldHint() const { return m_view.fieldHint; }
    QString fieldText() const { return m_view.fieldText; }
    QString attrCaption() const { return m_view.attrCaption; }
    QString addCaption() const { return m_view.addCaption; }
    QString remarkCaption() const { return m_view.remarkCaption; }
    int attrFont() const { return m_view.attrFont; }
    int addFont() const { return m_view.addFont; }
    int remarkFont() const { return m_view.remarkFont; }
    QString showRemarkCaption() const { return m_view.showRemarkCaption; }
    QString showPriceCaption() const { return m_view.showPriceCaption; }
    bool showRemark() const { return m_view.showRemark; }
    bool showPrice() const { return m_view.showPrice; }
    bool isImage() const { return m_view.isImage; }
    QString imageCaption() const { return m_view.imageCaption; }
    bool hasImage() const { return m_view.hasImage; }
    QString imageSource() const { return m_view.imageSource; }
    QString noImageText() const { return m_view.noImageText; }
    QString uploadText() const { return m_view.uploadText; }
    QString clearText() const { return m_view.clearText; }
    QString widthCaption() const { return m_view.widthCaption; }
    QString widthText() const { return m_view.widthText; }
    int align() const { return m_view.align; }
    bool hasFont() const { return m_view.hasFont; }
    int fontSize() const { return m_view.fontSize; }
    bool hasBold() const { return m_view.hasBold; }
    bool bold() const { return m_view.bold; }
    bool canMoveUp() const { return m_view.canMoveUp; }
    bool canMoveDown() const { return m_view.canMoveDown; }

Q_SIGNALS:
    void changed();

private:
    TemplatePanelView m_view;
};

} // namespace kds
