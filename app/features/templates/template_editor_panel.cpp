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

// Turns a segment's position into a font size. Positions 0 to 2 are accepted, one for each entry
// of fontOptions; 3 or -1 gives nullopt, which the setters take as "change nothing", so a number
// outside the segments is never cast into the template.
std::optional<PrintFontSize> templateFontAt(int index)
{
    if (index < 0 || index > 2)
        return std::nullopt;
    return PrintFontSize(index);
}

// A size that was never chosen is shown as normal. Only the shown value is filled in: the optional
// in the line stays empty until a setter stores a size.
int templateFontIndex(const std::optional<PrintFontSize> &size)
{
    return int(size.value_or(PrintFontSize::normal));
}

// The width as the field shows it: 40.0 for 40 mm.
QString templateWidthText(double mm)
{
    // Six decimals are written, then trailing zeros go while more than one decimal is left: 40
    // gives 40.000000 and ends as 40.0, and 12.5 gives 12.500000 and ends as 12.5. The ".0" test
    // keeps the loop from reaching the zeros of the whole number.
    QString s = QString::number(mm, 'f', 6);
    while (s.endsWith(u'0') && !s.endsWith(u".0"_s))
        s.chop(1);
    return s;
}

} // namespace

QVariantList TemplateEditorController::alignOptions() const
{
    // The order is a contract: setAlign casts the position back to PrintAlign and the panel's
    // align is that same number, so entries can be moved only together with the enum.
    return {QVariantMap{{u"label"_s, text(tk::align_left)}, {u"icon"_s, u"format_align_left"_s}},
            QVariantMap{{u"label"_s, text(tk::align_center)}, {u"icon"_s, u"format_align_center"_s}},
            QVariantMap{{u"label"_s, text(tk::align_right)}, {u"icon"_s, u"format_align_right"_s}}};
}

QVariantList TemplateEditorController::fontOptions() const
{
    // As with the alignment, the position is the PrintFontSize number that templateFontAt reads
    // and templateFontIndex writes.
    return {QVariantMap{{u"label"_s, text(tk::font_normal)}, {u"icon"_s, QString()}},
            QVariantMap{{u"label"_s, text(tk::font_medium)}, {u"icon"_s, QString()}},
            QVariantMap{{u"label"_s, text(tk::font_large)}, {u"icon"_s, QString()}}};
}

// The pointer looks into m_lines and holds only until that list changes, which is why updateLine
// works on a copy. An index outside the list counts as no selection, so callers need no range
// check of their own.
const PrintTemplateLine *TemplateEditorController::selectedLine() const
{
    if (m_selKind != SelKind::line || !m_selIndex || *m_selIndex < 0 || *m_selIndex >= m_lines.size())
        return nullptr;
    return &m_lines.at(*m_selIndex);
}

// The counterpart of selectedLine for the header and footer. An area that does not exist gives
// nullptr just as a bad index does, so a non-null result also proves that the optional area has a
// value; updateElement relies on that.
const PrintAreaElement *TemplateEditorController::selectedElement() const
{
    if (m_selKind == SelKind::line || !m_selIndex)
        return nullptr;
    const std::optional<PrintArea> &area = m_selKind == SelKind::header ? m_header : m_footer;
    if (!area || *m_selIndex < 0 || *m_selIndex >= area->elements.size())
        return nullptr;
    return &area->elements.at(*m_selIndex);
}

// The kind follows from what the selection really finds, not from m_selIndex alone, so an index
// that no longer points at anything shows "none".
QString TemplateEditorController::panelKind() const
{
    if (selectedLine())
        return u"line"_s;
    if (selectedElement())
        return u"area"_s;
    return u"none"_s;
}

// Names the input of the current selection by kind and position: a field line at 2 gives label_2,
// any other line there text_2, a header image at 0 h_w_0 and a footer text at 1 f_text_1. The
// width's typed text is stored in m_typed under this key, so setWidthText and areaPanel must both
// get it from here.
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

// With nothing selected the panel gets a default view. Both builders below take an index that has
// already been checked here.
TemplatePanelView TemplateEditorController::panelView() const
{
    if (selectedLine())
        return linePanel(*m_selIndex);
    if (const PrintAreaElement *e = selectedElement())
        return areaPanel(m_selKind == SelKind::header, *m_selIndex, *e);
    return {};
}

// The index must be that of the selected line: it is read without a check, and propKey below goes
// by the selection and not by this parameter.
TemplatePanelView TemplateEditorController::linePanel(int index) const
{
    const PrintTemplateLine &line = m_lines.at(index);
    const KdsLocalizations &texts = m_tools.texts.current();
    TemplatePanelView p;
    p.title = texts.format(tk::template_line_index, index + 1);
    switch (line.type) {
    case PrintLineType::field:
        p.type = u"field"_s;
        p.subtitle = text(tk::template_type_field);
        // The field's name is added in full-width brackets only when there is one, so a line
        // without it shows no empty pair.
        if (!line.field.value_or(QString()).isEmpty())
            p.subtitle += u"（"_s + *line.field + u"）"_s;
        p.hasField = true;
        p.fieldCaption = text(tk::template_label_name);
        p.fieldHint = text(tk::label_name);
        p.fieldText = line.label.value_or(QString());
        break;
    case PrintLineType::text:
        p.type = u"text"_s;
        p.subtitle = text(tk::template_type_text);
        p.hasField = true;
        p.fieldCaption = text(tk::text_content);
        p.fieldHint = text(tk::text_content);
        p.fieldText = line.text.value_or(QString());
        break;
    case PrintLineType::separator:
        p.type = u"separator"_s;
        p.subtitle = text(tk::template_type_separator);
        p.description = text(tk::template_separator_desc);
        break;
    case PrintLineType::blank:
        p.type = u"blank"_s;
        p.subtitle = text(tk::template_type_blank);
        p.description = text(tk::template_blank_desc);
        break;
    case PrintLineType::itemRow:
        p.type = u"itemRow"_s;
        p.subtitle = text(tk::template_type_item);
        p.description = text(tk::template_item_row_desc);
        p.attrCaption = text(tk::font_attr);
        p.addCaption = text(tk::font_addon);
        p.remarkCaption = text(tk::font_remark);
        // These three sizes are optional in the line, unlike its main font size, so they pass
        // through templateFontIndex to get a segment to highlight.
        p.attrFont = templateFontIndex(line.attrFontSize);
        p.addFont = templateFontIndex(line.addFontSize);
        p.remarkFont = templateFontIndex(line.remarkFontSize);
        p.showRemarkCaption = text(tk::show_remark);
        p.showPriceCaption = text(tk::price);
        p.showRemark = line.showRemark;
        p.showPrice = line.showPrice;
        break;
    }
    // From here on the values apply to every line type, separators and blanks included; hasField,
    // set in the switch, tells whether the key belongs to a text input.
    p.fieldKey = propKey();
    p.hasFont = true;
    p.hasBold = true;
    p.align = int(line.align);
    p.fontSize = int(line.fontSize);
    p.bold = line.bold;
    // In a body of three lines, index 0 can only move down, index 2 only up and index 1 both ways;
    // a single line can do neither.
    p.canMoveUp = index >= 1;
    p.canMoveDown = index < m_lines.size() - 1;
    return p;
}

TemplatePanelView TemplateEditorController::areaPanel(bool isHeader, int index, const PrintAreaElement &element) const
{
    const std::optional<PrintArea> &area = isHeader ? m_header : m_footer;
    TemplatePanelView p;
    p.title = QString(text(isHeader ? tk::template_kind_header : tk::template_kind_footer) + u" "_s
                      + QString::number(index + 1));
    // The image flag splits the view: an image has a picture and a width but no font or bold, a
    // text has a text field, font and bold. Alignment is shared by both.
    const bool image = element.type == PrintAreaElementType::image;
    p.subtitle = text(image ? tk::template_element_image : tk::template_element_text);
    p.type = image ? u"image"_s : u"text"_s;
    p.isImage = image;
    p.fieldKey = propKey();
    p.align = int(element.align);
    p.hasFont = !image;
    p.hasBold = !image;
    if (image) {
        p.imageCaption = text(tk::template_label_image);
        p.hasImage = !element.data.isEmpty();
        p.imageSource = TemplatePreviewRows::imageSource(element.data);
        p.noImageText = text(tk::template_no_image);
        p.uploadText = text(tk::upload_image);
        p.clearText = text(tk::clear);
        p.widthCaption = text(tk::template_print_width_mm);
        // What was typed wins over the stored width. After "4x" is typed over 40.0 the field still
        // shows 4x while the element keeps 40; without an entry in m_typed the stored number is
        // shown.
        p.widthText = m_typed.value(propKey(), templateWidthText(element.widthMm));
    } else {
        p.hasField = true;
        p.fieldCaption = text(tk::text_content);
        p.fieldHint = text(tk::text_content);
        p.fieldText = element.text;
        p.fontSize = int(element.fontSize);
        p.bold = element.bold;
    }
    p.canMoveUp = index >= 1;
    // The area is tested first because reading the elements of an empty optional is undefined.
    p.canMoveDown = area && index < area->elements.size() - 1;
    return p;
}

// Every edit of a body line goes through here: the change runs on a copy, and only a copy that
// differs is written back and announced with touch. Setting bold on a line that is already bold
// therefore does nothing, and a change may leave the line as it is to refuse an edit.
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

// The same copy, compare and write back as updateLine, for the selected header or footer element.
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
    // The area is rebuilt as a copy with one element replaced and then moved back in. From that
    // assignment on, the pointer in current must not be used, since the area it looked into has
    // been replaced.
    PrintArea next = *area;
    next.elements[*m_selIndex] = element;
    area = std::move(next);
    touch();
}

// The text goes to the label of a field line or the text of a text line. For a separator, blank or
// item row the copy stays equal, so updateLine drops the edit without a signal.
void TemplateEditorController::setFieldText(const QString &value)
{
    if (selectedLine()) {
        // Capturing the value by reference is sound because updateLine runs the change before it
        // returns and does not keep it.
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

// The range check has to come before the cast, which would accept any number. Alignment needs no
// type test, since images are aligned too.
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
            // An image element has no font controls in its panel, so its copy is left equal and
            // nothing is announced; setBold does the same.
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

// Works on body lines only: with a header or footer element selected, updateLine finds no line and
// returns. The optional itself is stored, so choosing normal turns an unset size into an explicit
// one.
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

// Like the three font setters above, this reaches only a selected body line; linePanel shows the
// switch for item rows alone.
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

// Step -1 is towards the start of the list. Only the presence of a selection is checked here; the
// index is handed on as it is.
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

// Only the picture's data goes; the element keeps its place, width and alignment. It no longer
// counts in picturesHeld, so it frees a place under the template's limit.
void TemplateEditorController::clearImage()
{
    updateElement([](PrintAreaElement &e) {
        if (e.type == PrintAreaElementType::image)
            e.data.clear();
    });
}

void TemplateEditorController::imagePicked(const QUrl &file)
{
    // A URL that is no local file is passed on as text, for instance an Android content URL, which
    // QFile can open in that form.
    const QString path = file.isLocalFile() ? file.toLocalFile() : file.toString();
    QFile f(path);
    // The size is checked before the file is read, so a huge file is never loaded.
    if (const qint64 size = QFileInfo(path).size(); size > TemplateImageCheck::maxFileBytes) {
        Log::warning(u"[打印机] 图片未采用"_s,
                     Json{{"file", path.toStdString()},
                          {"reason", TemplateImageCheck::reasonOf(TemplateImageCheck::Refusal::fileTooLarge)},
                          {"size", size}});
        m_tools.dialogs.showNotice(
            {TemplateImageCheck::textOf(TemplateImageCheck::Refusal::fileTooLarge, m_tools.texts.current()),
             NoticeTone::error});
        return;
    }
    // A missing file has size 0 and so passes the size check above; it is reported here as
    // unreadable.
    if (!f.open(QIODevice::ReadOnly)) {
        Log::warning(u"[打印机] 图片文件无法读取"_s, Json{{"file", path.toStdString()}, {"error", f.errorString()}});
        m_tools.dialogs.showNotice(
            {TemplateImageCheck::textOf(TemplateImageCheck::Refusal::unreadable, m_tools.texts.current()),
             NoticeTone::error});
        return;
    }
    applyImage(f.readAll());
}

void TemplateEditorController::imagePickerFailed(const QString &error)
{
    Log::warning(u"[打印机] 图片选择窗口无法打开"_s, Json{{"error", error}});
    m_tools.dialogs.showNotice({text(tk::template_image_picker_failed), NoticeTone::error});
}

// The checks run from cheap to costly: the selection, then the number of pictures, then the bytes
// themselves. With no image element selected the bytes are dropped without a notice.
void TemplateEditorController::applyImage(const QByteArray &bytes)
{
    const PrintAreaElement *e = selectedElement();
    if (!e || e->type != PrintAreaElementType::image)
        return;
    // A new picture past the template's bound is refused before it is read, as a stored text's would be.
    if (e->data.isEmpty() && picturesHeld() >= TemplateImageCheck::maxPicturesPerTemplate) {
        // Only an element that is still empty can get here. One that already holds a picture may
        // swap it even at the limit, because the count does not grow.
        Log::warning(u"[打印机] 图片未采用"_s,
                     Json{{"reason", TemplateImageCheck::reasonOf(TemplateImageCheck::Refusal::tooManyPictures)},
                          {"size", bytes.size()}});
        m_tools.dialogs.showNotice(
            {TemplateImageCheck::textOf(TemplateImageCheck::Refusal::tooManyPictures, m_tools.texts.current()),
             NoticeTone::error});
        return;
    }
    const TemplateImageCheck check = TemplateImageCheck::of(bytes);
    if (!check.ok()) {
        Log::warning(u"[打印机] 图片未采用"_s,
                     Json{{"reason", TemplateImageCheck::reasonOf(check.refusal)}, {"size", bytes.size()}});
        m_tools.dialogs.showNotice(
            {TemplateImageCheck::textOf(check.refusal, m_tools.texts.current()), NoticeTone::error});
        return;
    }
    // The check delivers the accepted picture as base64, the form the element stores. Picking the
    // same picture again leaves the element equal, so updateElement announces nothing.
    const QString data = check.base64;
    updateElement([&data](PrintAreaElement &el) { el.data = data; });
}

int TemplateEditorController::picturesHeld() const
{
    int held = 0;
    // The loop goes over pointers because a list of the optionals themselves would copy both areas
    // with all their picture data. A header with two filled images and an empty one, plus a footer
    // with one filled image, gives 3.
    for (const std::optional<PrintArea> *area : {&m_header, &m_footer})
        if (*area)
            for (const PrintAreaElement &element : (*area)->elements)
                held += element.type == PrintAreaElementType::image && !element.data.isEmpty() ? 1 : 0;
    return held;
}

} // namespace kds
