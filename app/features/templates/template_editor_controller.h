#pragma once

#include "core/app_export.h"
#include "core/router/screen_tools.h"
#include "engine/printing/print_template.h"
#include "engine/printing/print_template_renderer.h"
#include "features/templates/template_property_panel.h"

#include <QHash>
#include <QObject>
#include <QQmlEngine>
#include <QUrl>
#include <QVariantList>
#include <optional>

namespace kds {

// The template editor over a working copy of one template: the field library and quick inserts that add
// body lines, the header and footer elements, the live preview whose selection follows the panels, the
// property panel of the selected line or element, restore default and the print preview. Save hands the
// edited template to the list (saved); back drops every edit (cancelled).
class KDS_APP_EXPORT TemplateEditorController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the template list")
    Q_PROPERTY(QString nameText READ nameText NOTIFY changed)
    Q_PROPERTY(QString nameHint READ nameHint CONSTANT)
    // The longest name a template takes: it titles a tab of the list and a ticket's heading.
    Q_PROPERTY(int nameMaxLength READ nameMaxLength CONSTANT)
    Q_PROPERTY(QString restoreText READ restoreText CONSTANT)
    Q_PROPERTY(QString previewText READ previewText CONSTANT)
    Q_PROPERTY(QString saveText READ saveText CONSTANT)
    Q_PROPERTY(QString libraryTitle READ libraryTitle CONSTANT)
    Q_PROPERTY(bool libraryExpanded READ libraryExpanded NOTIFY changed)
    Q_PROPERTY(QString libraryToggleText READ libraryToggleText NOTIFY changed)
    Q_PROPERTY(QString headerFieldsTitle READ headerFieldsTitle CONSTANT)
    Q_PROPERTY(QString footerFieldsTitle READ footerFieldsTitle CONSTANT)
    Q_PROPERTY(QString bodyLinesTitle READ bodyLinesTitle CONSTANT)
    Q_PROPERTY(QString areaTitle READ areaTitle CONSTANT)
    Q_PROPERTY(QString selectHint READ selectHint CONSTANT)
    Q_PROPERTY(QStringList headerFields READ headerFields CONSTANT)
    Q_PROPERTY(QStringList footerFields READ footerFields CONSTANT)
    // [{icon, text}]
    Q_PROPERTY(QVariantList quickInserts READ quickInserts CONSTANT)
    Q_PROPERTY(QVariantList areaChips READ areaChips CONSTANT)
    // [{isHeader, index, icon, text, selected}]
    Q_PROPERTY(QVariantList areaTiles READ areaTiles NOTIFY changed)
    Q_PROPERTY(QVariantList previewLines READ previewLines NOTIFY changed)
    Q_PROPERTY(int paperWidth READ paperWidth CONSTANT)
    // The property panel: "none", "line" or "area".
    Q_PROPERTY(QString panelKind READ panelKind NOTIFY changed)
    Q_PROPERTY(kds::TemplatePropertyPanel *panel READ panel CONSTANT)
    // [{label, icon}] of the alignment and font segments
    Q_PROPERTY(QVariantList alignOptions READ alignOptions CONSTANT)
    Q_PROPERTY(QVariantList fontOptions READ fontOptions CONSTANT)
    Q_PROPERTY(QString alignCaption READ alignCaption CONSTANT)
    Q_PROPERTY(QString fontCaption READ fontCaption CONSTANT)
    Q_PROPERTY(QString boldCaption READ boldCaption CONSTANT)
    Q_PROPERTY(QString moveUpTip READ moveUpTip CONSTANT)
    Q_PROPERTY(QString moveDownTip READ moveDownTip CONSTANT)
    Q_PROPERTY(QString deleteTip READ deleteTip CONSTANT)

public:
    enum class SelKind { header, footer, line };

    TemplateEditorController(ScreenTools tools, PrintTemplate tpl, QObject *parent = nullptr);

    static constexpr int maxNameLength = 32;

    QString nameText() const { return m_name; }
    static int nameMaxLength() { return maxNameLength; }
    QString nameHint() const;
    QString restoreText() const;
    QString previewText() const;
    QString saveText() const;
    QString libraryTitle() const;
    bool libraryExpanded() const { return m_libraryExpanded; }
    QString libraryToggleText() const;
    QString headerFieldsTitle() const;
    QString footerFieldsTitle() const;
    QString bodyLinesTitle() const;
    QString areaTitle() const;
    QString selectHint() const;
    QStringList headerFields() const;
    QStringList footerFields() const;
    QVariantList quickInserts() const;
    QVariantList areaChips() const;
    QVariantList areaTiles() const;
    QVariantList previewLines() const;
    int paperWidth() const { return int(m_paperWidth); }
    QString panelKind() const;
    TemplatePropertyPanel *panel() const { return m_panel; }
    QVariantList alignOptions() const;
    QVariantList fontOptions() const;
    QString alignCaption() const { return text(tk::align_label); }
    QString fontCaption() const { return text(tk::font_label); }
    QString boldCaption() const { return text(tk::bold_display); }
    QString moveUpTip() const { return text(tk::move_up); }
    QString moveDownTip() const { return text(tk::move_down); }
    QString deleteTip() const { return text(tk::delete_label); }

    // The working copy as the template it would save.
    PrintTemplate buildResult() const;
    const QList<PrintTemplateLine> &lines() const { return m_lines; }
    const std::optional<PrintArea> &headerArea() const { return m_header; }
    const std::optional<PrintArea> &footerArea() const { return m_footer; }
    SelKind selKind() const { return m_selKind; }
    std::optional<int> selIndex() const { return m_selIndex; }

    // Layouts by the body's width: "wide" from 1000, "medium" from 600, else "narrow".
    Q_INVOKABLE static QString layoutFor(qreal bodyWidth);
    // The app bar shows three action buttons from a window 800 wide, else save and a menu.
    Q_INVOKABLE static bool wideActions(qreal windowWidth) { return windowWidth >= 800; }
    // Narrow layout: the library and preview heights for a body height.
    Q_INVOKABLE static qreal libraryHeightFor(qreal bodyHeight) { return qBound(150.0, 0.3 * bodyHeight, 220.0); }
    Q_INVOKABLE static qreal previewHeightFor(qreal bodyHeight) { return qBound(140.0, 0.3 * bodyHeight, 320.0); }

    Q_INVOKABLE void setName(const QString &name);
    Q_INVOKABLE void toggleLibrary();
    Q_INVOKABLE void insertHeaderField(int index);
    Q_INVOKABLE void insertFooterField(int index);
    Q_INVOKABLE void insertField(const QString &section, const QString &key, const QString &label);
    Q_INVOKABLE void insertQuick(int index);
    Q_INVOKABLE void addAreaChip(int index);
    Q_INVOKABLE void selectArea(bool isHeader, int index);
    Q_INVOKABLE void deleteAreaElement(bool isHeader, int index);
    // area: -1 body, 1 header, 0 footer (the preview's codes).
    Q_INVOKABLE void tapPreview(int sourceIndex, int area);
    Q_INVOKABLE void restoreDefault();
    Q_INVOKABLE void previewPrint();
    Q_INVOKABLE void save();
    Q_INVOKABLE void cancel();

    // The selected line's or element's properties.
    Q_INVOKABLE void setFieldText(const QString &text);
    Q_INVOKABLE void setAlign(int index);
    Q_INVOKABLE void setFontSize(int index);
    Q_INVOKABLE void setBold(bool bold);
    Q_INVOKABLE void setAttrFont(int index);
    Q_INVOKABLE void setAddFont(int index);
    Q_INVOKABLE void setRemarkFont(int index);
    Q_INVOKABLE void setShowRemark(bool on);
    Q_INVOKABLE void setShowPrice(bool on);
    Q_INVOKABLE void setWidthText(const QString &text);
    Q_INVOKABLE void moveUp();
    Q_INVOKABLE void moveDown();
    Q_INVOKABLE void deleteSelected();
    Q_INVOKABLE void clearImage();
    // The file the picker returned: read, checked and stored in the selected image element.
    Q_INVOKABLE void imagePicked(const QUrl &file);
    // The picture chooser could not open (its dialog cannot load; the picker logged why): the person is told,
    // and every edit stays.
    Q_INVOKABLE void imagePickerFailed(const QString &error);
    // The picked file's bytes: checked, then stored in the image element selected now; a refused picture
    // shows its reason and changes nothing.
    void applyImage(const QByteArray &bytes);

    void insertLine(PrintTemplateLine line);
    void moveLine(int index, int step);
    void deleteLine(int index);
    void insertAreaElement(bool isHeader, PrintAreaElement element);
    void moveAreaElement(bool isHeader, int index, int step);

Q_SIGNALS:
    void changed();
    void saved(const kds::PrintTemplate &result);
    void cancelled();

private:
    std::optional<PrintArea> &areaRef(bool isHeader) { return isHeader ? m_header : m_footer; }
    // The selected area element, nullptr when the selection is no element.
    const PrintAreaElement *selectedElement() const;
    // The image elements of the header and footer that hold a picture.
    int picturesHeld() const;
    const PrintTemplateLine *selectedLine() const;
    void updateLine(const std::function<void(PrintTemplateLine &)> &change);
    void updateElement(const std::function<void(PrintAreaElement &)> &change);
    QString propKey() const;
    TemplatePanelView panelView() const;
    TemplatePanelView linePanel(int index) const;
    TemplatePanelView areaPanel(bool isHeader, int index, const PrintAreaElement &element) const;
    QString text(TextKey key) const;
    void touch();

    ScreenTools m_tools;
    const PrintTemplate m_original;
    QString m_name;
    qint64 m_paperWidth;
    QList<PrintTemplateLine> m_lines;
    std::optional<PrintArea> m_header;
    std::optional<PrintArea> m_footer;
    SelKind m_selKind = SelKind::line;
    std::optional<int> m_selIndex;
    bool m_libraryExpanded = false;
    // What a property field shows when it differs from the stored value (a width typed that is no number).
    QHash<QString, QString> m_typed;
    TemplatePropertyPanel *m_panel;
};

} // namespace kds
