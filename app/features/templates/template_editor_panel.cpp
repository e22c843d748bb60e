// The property panel of the template editor: what it shows of the selected body line or header/footer
// element, and the edits, moves and deletes it makes.
#include "core/log/log.h"
#include "core/ui/dialog_service.h"
#include "features/templates/template_editor_controller.h"
#include "features/templates/template_preview_rows.h"

#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace kds {

namespace {

std::optional<PrintFontSize> templateFontAt(int index)
{
    if (index < 0 || index > 2)
        return std::nullopt;
    return PrintFontSize(index);
}

int templateFontIndex(const std::optional<PrintFontSize> &size)
{
    return int(size.value_or(PrintFontSize::normal));
}

// The width as the field shows it: 40.0 for 40 mm.
QString templateWidthText(double mm)
{
    QString s = QString::number(mm, 'f', 6);
    while (s.endsWith(u'0') && !s.endsWith(u".0"_s))
        s.chop(1);
    return s;
}

} // namespace

QVariantList TemplateEditorController::alignOptions() const
{
    return {QVariantMap{{u"label"_s, text(tk::align_left)}, {u"icon"_s, u"format_align_left"_s}},
            QVariantMap{{u"label"_s, text(tk::align_center)}, {u"icon"_s, u"format_align_center"_s}},
            QVariantMap{{u"label"_s, text(tk::align_right)}, {u"icon"_s, u"format_align_right"_s}}};
}

QVariantList TemplateEditorController::fontOptions() const
{
    return {QVariantMap{{u"label"_s, text(tk::font_normal)}, {u"icon"_s, QString()}},
            QVariantMap{{u"label"_s, text(tk::font_medium)}, {u"icon"_s, QString()}},
            QVariantMap{{u"label"_s, text(tk::font_large)}, {u"icon"_s, QString()}}};
}

const PrintTemplateLine *TemplateEditorController::selectedLine() const
{
    if (m_selKind != SelKind::line || !m_selIndex || *m_selIndex < 0 || *m_selIndex >= m_lines.size())
        return nullptr;
    return &m_lines.at(*m_selIndex);
}

const PrintAreaElement *TemplateEditorController::selectedElement() const
{
    if (m_selKind == SelKind::line || !m_selIndex)
        return nullptr;
    const std::optional<PrintArea> &area = m_selKind == SelKind::header ? m_header : m_footer;
    if (!area || *m_selIndex < 0 || *m_selIndex >= area->elements.size())
        return nullptr;
    return &area->elements.at(*m_selIndex);
}

QString TemplateEditorController::panelKind() const
{
    if (selectedLine())
        return u"line"_s;
    if (selectedElement())
        return u"area"_s;
    return u"none"_s;
}

QString TemplateEditorController::propKey() const
{
    if (!m_selIndex)
        return {};
    const QString index = QString::number(*m_selIndex);
    if (const PrintTemplateLine *line = selectedLine())
        return (line->type == PrintLineType::field ? u"label_"_s : u"text_"_s) + index;
    const QString area = m_selKind == SelKind::header ? u"h"_s : u"f"_s;
    if (const PrintAreaElement *e = selectedElement())
        return area + (e->type == PrintAreaElementType::text ? u"_text_"_s : u"_w_"_s) + index;
    return {};
}

QVariantMap TemplateEditorController::panel() const
{
    if (selectedLine())
        return linePanel(*m_selIndex);
    if (const PrintAreaElement *e = selectedElement())
        return areaPanel(m_selKind == SelKind::header, *m_selIndex, *e);
    return {};
}

QVariantMap TemplateEditorController::linePanel(int index) const
{
    const PrintTemplateLine &line = m_lines.at(index);
    const KdsLocalizations &texts = m_tools.texts.current();
    QVariantMap p;
    p[u"title"_s] = texts.format(tk::template_line_index, index + 1);
    QString subtitle;
    QString type;
    switch (line.type) {
    case PrintLineType::field:
        type = u"field"_s;
        subtitle = text(tk::template_type_field);
        if (!line.field.value_or(QString()).isEmpty())
            subtitle += u"（"_s + *line.field + u"）"_s;
        p[u"fieldCaption"_s] = text(tk::template_label_name);
        p[u"fieldHint"_s] = text(tk::label_name);
        p[u"fieldText"_s] = line.label.value_or(QString());
        break;
    case PrintLineType::text:
        type = u"text"_s;
        subtitle = text(tk::template_type_text);
        p[u"fieldCaption"_s] = text(tk::text_content);
        p[u"fieldHint"_s] = text(tk::text_content);
        p[u"fieldText"_s] = line.text.value_or(QString());
        break;
    case PrintLineType::separator:
        type = u"separator"_s;
        subtitle = text(tk::template_type_separator);
        p[u"description"_s] = text(tk::template_separator_desc);
        break;
    case PrintLineType::blank:
        type = u"blank"_s;
        subtitle = text(tk::template_type_blank);
        p[u"description"_s] = text(tk::template_blank_desc);
        break;
    case PrintLineType::itemRow:
        type = u"itemRow"_s;
        subtitle = text(tk::template_type_item);
        p[u"description"_s] = text(tk::template_item_row_desc);
        p[u"attrCaption"_s] = text(tk::font_attr);
        p[u"addCaption"_s] = text(tk::font_addon);
        p[u"remarkCaption"_s] = text(tk::font_remark);
        p[u"attrFont"_s] = templateFontIndex(line.attrFontSize);
        p[u"addFont"_s] = templateFontIndex(line.addFontSize);
        p[u"remarkFont"_s] = templateFontIndex(line.remarkFontSize);
        p[u"showRemarkCaption"_s] = text(tk::show_remark);
        p[u"showPriceCaption"_s] = text(tk::price);
        p[u"showRemark"_s] = line.showRemark;
        p[u"showPrice"_s] = line.showPrice;
        break;
    }
    p[u"type"_s] = type;
    p[u"subtitle"_s] = subtitle;
    p[u"hasField"_s] = p.contains(u"fieldText"_s);
    p[u"fieldKey"_s] = propKey();
    p[u"hasStyle"_s] = true;
    p[u"hasFont"_s] = true;
    p[u"hasBold"_s] = true;
    p[u"align"_s] = int(line.align);
    p[u"fontSize"_s] = int(line.fontSize);
    p[u"bold"_s] = line.bold;
    p[u"isImage"_s] = false;
    p[u"canMoveUp"_s] = index >= 1;
    p[u"canMoveDown"_s] = index < m_lines.size() - 1;
    return p;
}

QVariantMap TemplateEditorController::areaPanel(bool isHeader, int index, const PrintAreaElement &element) const
{
    const std::optional<PrintArea> &area = isHeader ? m_header : m_footer;
    QVariantMap p;
    p[u"title"_s] = QString(text(isHeader ? tk::template_kind_header : tk::template_kind_footer) + u" "_s
                            + QString::number(index + 1));
    const bool image = element.type == PrintAreaElementType::image;
    p[u"subtitle"_s] = text(image ? tk::template_element_image : tk::template_element_text);
    p[u"type"_s] = image ? u"image"_s : u"text"_s;
    p[u"isImage"_s] = image;
    p[u"fieldKey"_s] = propKey();
    p[u"hasStyle"_s] = true;
    p[u"align"_s] = int(element.align);
    p[u"hasFont"_s] = !image;
    p[u"hasBold"_s] = !image;
    if (image) {
        p[u"hasField"_s] = false;
        p[u"imageCaption"_s] = text(tk::template_label_image);
        p[u"hasImage"_s] = !element.data.isEmpty();
        p[u"imageSource"_s] = TemplatePreviewRows::imageSource(element.data);
        p[u"noImageText"_s] = text(tk::template_no_image);
        p[u"uploadText"_s] = text(tk::upload_image);
        p[u"clearText"_s] = text(tk::clear);
        p[u"widthCaption"_s] = text(tk::template_print_width_mm);
        p[u"widthText"_s] = m_typed.value(propKey(), templateWidthText(element.widthMm));
    } else {
        p[u"hasField"_s] = true;
        p[u"fieldCaption"_s] = text(tk::text_content);
        p[u"fieldHint"_s] = text(tk::text_content);
        p[u"fieldText"_s] = element.text;
        p[u"fontSize"_s] = int(element.fontSize);
        p[u"bold"_s] = element.bold;
    }
    p[u"canMoveUp"_s] = index >= 1;
    p[u"canMoveDown"_s] = area && index < area->elements.size() - 1;
    return p;
}

void TemplateEditorController::updateLine(const std::function<void(PrintTemplateLine &)> &change)
{
    if (!selectedLine())
        return;
    PrintTemplateLine line = m_lines.at(*m_selIndex);
    change(line);
    if (line == m_lines.at(*m_selIndex))
        return;
    m_lines[*m_selIndex] = line;
    touch();
}

void TemplateEditorController::updateElement(const std::function<void(PrintAreaElement &)> &change)
{
    const PrintAreaElement *current = selectedElement();
    if (!current)
        return;
    PrintAreaElement element = *current;
    change(element);
    if (element == *current)
        return;
    std::optional<PrintArea> &area = areaRef(m_selKind == SelKind::header);
    PrintArea next = *area;
    next.elements[*m_selIndex] = element;
    area = std::move(next);
    touch();
}

void TemplateEditorController::setFieldText(const QString &value)
{
    if (selectedLine()) {
        updateLine([&value](PrintTemplateLine &l) {
            if (l.type == PrintLineType::field)
                l.label = value;
            else if (l.type == PrintLineType::text)
                l.text = value;
        });
    } else {
        updateElement([&value](PrintAreaElement &e) {
            if (e.type == PrintAreaElementType::text)
                e.text = value;
        });
    }
}

void TemplateEditorController::setAlign(int index)
{
    if (index < 0 || index > 2)
        return;
    const PrintAlign align = PrintAlign(index);
    if (selectedLine())
        updateLine([align](PrintTemplateLine &l) { l.align = align; });
    else
        updateElement([align](PrintAreaElement &e) { e.align = align; });
}

void TemplateEditorController::setFontSize(int index)
{
    const std::optional<PrintFontSize> size = templateFontAt(index);
    if (!size)
        return;
    if (selectedLine())
        updateLine([size](PrintTemplateLine &l) { l.fontSize = *size; });
    else
        updateElement([size](PrintAreaElement &e) {
            if (e.type == PrintAreaElementType::text)
                e.fontSize = *size;
        });
}

void TemplateEditorController::setBold(bool bold)
{
    if (selectedLine())
        updateLine([bold](PrintTemplateLine &l) { l.bold = bold; });
    else
        updateElement([bold](PrintAreaElement &e) {
            if (e.type == PrintAreaElementType::text)
                e.bold = bold;
        });
}

void TemplateEditorController::setAttrFont(int index)
{
    if (const std::optional<PrintFontSize> size = templateFontAt(index))
        updateLine([size](PrintTemplateLine &l) { l.attrFontSize = size; });
}

void TemplateEditorController::setAddFont(int index)
{
    if (const std::optional<PrintFontSize> size = templateFontAt(index))
        updateLine([size](PrintTemplateLine &l) { l.addFontSize = size; });
}

void TemplateEditorController::setRemarkFont(int index)
{
    if (const std::optional<PrintFontSize> size = templateFontAt(index))
        updateLine([size](PrintTemplateLine &l) { l.remarkFontSize = size; });
}

void TemplateEditorController::setShowRemark(bool on)
{
    updateLine([on](PrintTemplateLine &l) { l.showRemark = on; });
}

void TemplateEditorController::setShowPrice(bool on)
{
    updateLine([on](PrintTemplateLine &l) { l.showPrice = on; });
}

void TemplateEditorController::setWidthText(const QString &value)
{
    const PrintAreaElement *e = selectedElement();
    if (!e || e->type != PrintAreaElementType::image)
        return;
    // The field keeps what was typed; only a positive number becomes the width.
    m_typed.insert(propKey(), value);
    bool ok = false;
    const double mm = value.trimmed().toDouble(&ok);
    if (ok && mm > 0)
        updateElement([mm](PrintAreaElement &el) { el.widthMm = mm; });
    else
        touch();
}

void TemplateEditorController::moveUp()
{
    if (!m_selIndex)
        return;
    if (m_selKind == SelKind::line)
        moveLine(*m_selIndex, -1);
    else
        moveAreaElement(m_selKind == SelKind::header, *m_selIndex, -1);
}

void TemplateEditorController::moveDown()
{
    if (!m_selIndex)
        return;
    if (m_selKind == SelKind::line)
        moveLine(*m_selIndex, 1);
    else
        moveAreaElement(m_selKind == SelKind::header, *m_selIndex, 1);
}

void TemplateEditorController::deleteSelected()
{
    if (!m_selIndex)
        return;
    if (m_selKind == SelKind::line)
        deleteLine(*m_selIndex);
    else
        deleteAreaElement(m_selKind == SelKind::header, *m_selIndex);
}

void TemplateEditorController::clearImage()
{
    updateElement([](PrintAreaElement &e) {
        if (e.type == PrintAreaElementType::image)
            e.data.clear();
    });
}

void TemplateEditorController::imagePicked(const QUrl &file)
{
    const QString path = file.isLocalFile() ? file.toLocalFile() : file.toString();
    QFile f(path);
    // The size is checked before the file is read, so a huge file is never loaded.
    if (QFileInfo(path).size() > TemplateImageCheck::maxFileBytes) {
        m_tools.dialogs.showNotice(
            {TemplateImageCheck::textOf(TemplateImageCheck::Refusal::fileTooLarge, m_tools.texts.current()),
             NoticeTone::error});
        return;
    }
    if (!f.open(QIODevice::ReadOnly)) {
        Log::warning(u"[打印机] 图片文件无法读取"_s, Json{{"file", path.toStdString()}, {"error", f.errorString()}});
        m_tools.dialogs.showNotice(
            {TemplateImageCheck::textOf(TemplateImageCheck::Refusal::unreadable, m_tools.texts.current()),
             NoticeTone::error});
        return;
    }
    applyImage(f.readAll());
}

void TemplateEditorController::imagePickerFailed(const QString &)
{
    m_tools.dialogs.showNotice({text(tk::template_image_picker_failed), NoticeTone::error});
}

void TemplateEditorController::applyImage(const QByteArray &bytes)
{
    const PrintAreaElement *e = selectedElement();
    if (!e || e->type != PrintAreaElementType::image)
        return;
    const TemplateImageCheck check = TemplateImageCheck::of(bytes);
    if (!check.ok()) {
        m_tools.dialogs.showNotice(
            {TemplateImageCheck::textOf(check.refusal, m_tools.texts.current()), NoticeTone::error});
        return;
    }
    const QString data = check.base64;
    updateElement([&data](PrintAreaElement &el) { el.data = data; });
}

} // namespace kds
