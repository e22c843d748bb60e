/*
 * Edits a working copy of one print template and serves QML the labels, area tiles and preview
 * rows that show it. Body lines, header and footer are separate lists, but they share one
 * selection, made of m_selKind and m_selIndex, which decides where the next insert goes. An edit
 * changes its list, then the selection, and ends in touch(), which refreshes the property panel
 * and announces the change. buildResult() turns the copy back into a template for the preview, the
 * print dialog, the restore and the save. Nothing is stored here: save() and cancel() only emit
 * signals.
 */
#include "features/templates/template_editor_controller.h"

#include "core/ui/dialog_service.h"
#include "engine/printing/print_samples.h"
#include "features/templates/template_list_controller.h"
#include "features/templates/template_preview_rows.h"

#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace kds {

namespace {

// Header fields are the first eleven keys of the vocabulary, footer fields the other eleven.
constexpr int templateHeaderFieldCount = 11;

// Sets the defaults shared by all lines inserted from the library or the quick chips; the caller
// then fills in only the key and label, or the text.
PrintTemplateLine templateLibraryLine(PrintLineType type)
{
    PrintTemplateLine line;
    line.type = type;
    line.align = PrintAlign::left;
    line.fontSize = PrintFontSize::normal;
    line.showRemark = true;
    line.showPrice = false;
    line.bold = false;
    return line;
}

PrintAreaElement templateAreaText(const QString &text)
{
    PrintAreaElement e;
    e.type = PrintAreaElementType::text;
    e.text = text;
    e.align = PrintAlign::center;
    return e;
}

// The new image has a size but no data, so areaTiles() captions it as pending until data is set.
PrintAreaElement templateAreaImage()
{
    PrintAreaElement e;
    e.type = PrintAreaElementType::image;
    e.widthMm = 40;
    e.heightMm = 14;
    e.align = PrintAlign::center;
    return e;
}

} // namespace

// The parameter is moved into m_original and the other members copy from there. Members initialize
// in declaration order, so m_original must stay declared before them.
TemplateEditorController::TemplateEditorController(ScreenTools tools, PrintTemplate tpl, QObject *parent)
    : QObject(parent)
    , m_tools(tools)
    , m_original(std::move(tpl))
    , m_name(m_original.name)
    , m_paperWidth(m_original.paperWidth)
    , m_lines(m_original.lines)
    , m_header(m_original.header)
    , m_footer(m_original.footer)
    , m_panel(new TemplatePropertyPanel(this))
{ }

QString TemplateEditorController::text(TextKey key) const
{
    return m_tools.texts.current().text(key);
}

// The last step of an edit, to be called once lists and selection agree. The panel is refreshed
// before the signal, so a slot of changed() already finds it up to date.
void TemplateEditorController::touch()
{
    m_panel->show(panelView());
    Q_EMIT changed();
}

QString TemplateEditorController::nameHint() const
{
    return text(tk::template_name_hint);
}
QString TemplateEditorController::restoreText() const
{
    return text(tk::template_restore_default);
}
QString TemplateEditorController::previewText() const
{
    return text(tk::template_preview_print);
}
QString TemplateEditorController::saveText() const
{
    return text(tk::save);
}
QString TemplateEditorController::libraryTitle() const
{
    return text(tk::template_field_library);
}
QString TemplateEditorController::libraryToggleText() const
{
    // Names what a tap will do, not the current state: an expanded library offers to collapse.
    return text(m_libraryExpanded ? tk::template_collapse : tk::template_expand);
}
QString TemplateEditorController::headerFieldsTitle() const
{
    return text(tk::template_header_fields);
}
QString TemplateEditorController::footerFieldsTitle() const
{
    return text(tk::template_footer_fields);
}
QString TemplateEditorController::bodyLinesTitle() const
{
    return text(tk::template_body_lines);
}
QString TemplateEditorController::areaTitle() const
{
    return text(tk::template_area_elements);
}
QString TemplateEditorController::selectHint() const
{
    return text(tk::template_select_line_hint);
}

QStringList TemplateEditorController::headerFields() const
{
    QStringList labels;
    const auto &fields = PrintTemplateManager::fieldLabels();
    for (int i = 0; i < templateHeaderFieldCount && i < fields.size(); ++i)
        labels.append(fields.at(i).second);
    return labels;
}

// Row 0 here is entry 11 of the vocabulary; insertFooterField() adds the same offset to get back
// to the key.
QStringList TemplateEditorController::footerFields() const
{
    QStringList labels;
    const auto &fields = PrintTemplateManager::fieldLabels();
    for (int i = templateHeaderFieldCount; i < fields.size(); ++i)
        labels.append(fields.at(i).second);
    return labels;
}

// The position of a chip is the index passed to insertQuick(), so this order must match the types
// array there.
QVariantList TemplateEditorController::quickInserts() const
{
    const auto chip = [](const QString &icon, const QString &label) {
        return QVariantMap{{u"icon"_s, icon}, {u"text"_s, label}};
    };
    return {chip(u"text_fields"_s, text(tk::template_quick_text)),
            chip(u"linear_scale"_s, text(tk::template_quick_separator)),
            chip(u"space_bar"_s, text(tk::template_quick_blank)), chip(u"list"_s, text(tk::template_quick_items))};
}

// The position of a chip selects the case in addAreaChip(), so both must be reordered together.
QVariantList TemplateEditorController::areaChips() const
{
    const auto chip = [](const QString &icon, const QString &label) {
        return QVariantMap{{u"icon"_s, icon}, {u"text"_s, label}};
    };
    return {
        chip(u"title"_s, text(tk::template_area_header_text)), chip(u"image"_s, text(tk::template_area_header_image)),
        chip(u"title"_s, text(tk::template_area_footer_text)), chip(u"image"_s, text(tk::template_area_footer_image))};
}

// Lists header elements, then footer elements, skipping an area that is not set. The index
// restarts at 0 for the footer, so a tile is identified by isHeader and index together.
QVariantList TemplateEditorController::areaTiles() const
{
    QVariantList tiles;
    for (const bool isHeader : {true, false}) {
        const std::optional<PrintArea> &area = isHeader ? m_header : m_footer;
        if (!area)
            continue;
        const SelKind kind = isHeader ? SelKind::header : SelKind::footer;
        for (int i = 0; i < area->elements.size(); ++i) {
            const PrintAreaElement &e = area->elements.at(i);
            QString caption;
            if (e.type == PrintAreaElementType::text)
                caption =
                    text(tk::template_label_text) + u"："_s + (e.text.isEmpty() ? text(tk::template_empty) : e.text);
            else
                caption = text(tk::template_label_image) + (e.data.isEmpty() ? text(tk::template_pending) : QString());
            tiles.append(QVariantMap{{u"isHeader"_s, isHeader},
                                     {u"index"_s, i},
                                     {u"icon"_s, isHeader ? u"vertical_align_top"_s : u"vertical_align_bottom"_s},
                                     {u"text"_s, caption},
                                     {u"selected"_s, m_selKind == kind && m_selIndex == i}});
        }
    }
    return tiles;
}

// Reads the working copy without changing it. A name of only spaces falls back to the original
// name, and the id is always the original one.
PrintTemplate TemplateEditorController::buildResult() const
{
    PrintTemplate t;
    t.id = m_original.id;
    const QString trimmed = m_name.trimmed();
    t.name = trimmed.isEmpty() ? m_original.name : trimmed;
    t.paperWidth = m_paperWidth;
    t.lines = m_lines;
    // An area that was never set leaves here as an empty PrintArea, not as an absent one.
    t.header = m_header.value_or(PrintArea{});
    t.footer = m_footer.value_or(PrintArea{});
    return t;
}

QVariantList TemplateEditorController::previewLines() const
{
    const RenderedPrint rendered =
        PrintTemplateRenderer::render(buildResult(), PrintSamples::templateOrder(m_original.id));
    // Encodes the selected part as -1 for the body, 1 for the header and 0 for the footer.
    // tapPreview() decodes the same numbers, so change both together.
    const int area = m_selKind == SelKind::line ? -1 : m_selKind == SelKind::header ? 1 : 0;
    return TemplatePreviewRows::rows(rendered.lines, m_paperWidth, m_selIndex, area);
}

// Lower bounds are inclusive: 1000 is wide, 999 and 600 are medium, 599 is narrow.
QString TemplateEditorController::layoutFor(qreal bodyWidth)
{
    return bodyWidth >= 1000 ? u"wide"_s : bodyWidth >= 600 ? u"medium"_s : u"narrow"_s;
}

void TemplateEditorController::setName(const QString &name)
{
    // Cut before comparing, so typing past the limit of a full name yields the same text and
    // causes no refresh.
    const QString bounded = name.left(maxNameLength);
    if (bounded == m_name)
        return;
    m_name = bounded;
    touch();
}

void TemplateEditorController::toggleLibrary()
{
    m_libraryExpanded = !m_libraryExpanded;
    touch();
}

void TemplateEditorController::insertHeaderField(int index)
{
    const auto &fields = PrintTemplateManager::fieldLabels();
    if (index >= 0 && index < templateHeaderFieldCount)
        insertField(u"header"_s, fields.at(index).first, fields.at(index).second);
}

void TemplateEditorController::insertFooterField(int index)
{
    const auto &fields = PrintTemplateManager::fieldLabels();
    // Index 2 means entry 13 of the vocabulary; the sum is checked against the size, so an index
    // past the last footer field is ignored.
    if (index >= 0 && templateHeaderFieldCount + index < fields.size())
        insertField(u"footer"_s, fields.at(templateHeaderFieldCount + index).first,
                    fields.at(templateHeaderFieldCount + index).second);
}

// A selected body line takes priority over the section: the field goes right below it, even when a
// header field was tapped. Without one, header fields go before the first separator and footer
// fields to the end. The new line becomes the selection, so fields tapped one after another stack
// up in tapping order.
void TemplateEditorController::insertField(const QString &section, const QString &key, const QString &label)
{
    PrintTemplateLine line = templateLibraryLine(PrintLineType::field);
    line.field = key;
    line.label = label;
    // Cleared by inserts, moves, deletes and the restore, while selectArea() and tapPreview()
    // leave it alone.
    m_typed.clear();
    if (m_selKind == SelKind::line && m_selIndex) {
        m_lines.insert(*m_selIndex + 1, line);
        m_selIndex = *m_selIndex + 1;
    } else if (section == u"header"_s) {
        const auto separator = std::find_if(m_lines.begin(), m_lines.end(), [](const PrintTemplateLine &l) {
            return l.type == PrintLineType::separator;
        });
        // With two text lines, a separator and an item row, this is 2, so the field lands third
        // and pushes the separator down. Without a separator the search ends at the list's end and
        // the field is appended.
        const int at = int(separator - m_lines.begin());
        m_lines.insert(at, line);
        m_selIndex = at;
    } else {
        m_lines.append(line);
        m_selIndex = int(m_lines.size()) - 1;
    }
    m_selKind = SelKind::line;
    touch();
}

void TemplateEditorController::insertQuick(int index)
{
    static const PrintLineType types[] = {PrintLineType::text, PrintLineType::separator, PrintLineType::blank,
                                          PrintLineType::itemRow};
    // The bounds match the four entries of types; a new entry needs a new limit here and a chip in
    // quickInserts().
    if (index < 0 || index > 3)
        return;
    PrintTemplateLine line = templateLibraryLine(types[index]);
    if (line.type == PrintLineType::text)
        line.text = text(tk::template_custom_text);
    insertLine(std::move(line));
}

// Follows the selection as insertField() does, but has no section to consider: without a selected
// body line, the new line goes to the end.
void TemplateEditorController::insertLine(PrintTemplateLine line)
{
    m_typed.clear();
    if (m_selKind == SelKind::line && m_selIndex) {
        m_lines.insert(*m_selIndex + 1, std::move(line));
        m_selIndex = *m_selIndex + 1;
    } else {
        m_lines.append(std::move(line));
        m_selIndex = int(m_lines.size()) - 1;
    }
    m_selKind = SelKind::line;
    touch();
}

// The step is relative: index 3 with step -1 goes to 2, and the line there moves to 3. A target
// outside the list is ignored, so the first line cannot go up nor the last one down.
void TemplateEditorController::moveLine(int index, int step)
{
    const int target = index + step;
    if (index < 0 || index >= m_lines.size() || target < 0 || target >= m_lines.size())
        return;
    m_typed.clear();
    m_lines.move(index, target);
    m_selIndex = target;
    touch();
}

void TemplateEditorController::deleteLine(int index)
{
    if (index < 0 || index >= m_lines.size())
        return;
    m_typed.clear();
    m_lines.removeAt(index);
    // With no index selected, the next insert falls back to its default place instead of following
    // a neighbour of the deleted line.
    m_selIndex.reset();
    touch();
}

void TemplateEditorController::addAreaChip(int index)
{
    switch (index) {
    case 0:
        return insertAreaElement(true, templateAreaText(u"页头文字"_s));
    case 1:
        return insertAreaElement(true, templateAreaImage());
    case 2:
        return insertAreaElement(false, templateAreaText(u"页尾文字"_s));
    case 3:
        return insertAreaElement(false, templateAreaImage());
    default:
        return;
    }
}

// Creates the area on its first element, so header and footer need no separate step to be switched
// on. The element is added at the end and selected.
void TemplateEditorController::insertAreaElement(bool isHeader, PrintAreaElement element)
{
    std::optional<PrintArea> &area = areaRef(isHeader);
    PrintArea next = area.value_or(PrintArea{});
    next.elements.append(std::move(element));
    // Must be read before next is moved into the area on the following line, since its size is not
    // reliable afterwards.
    m_selIndex = int(next.elements.size()) - 1;
    area = std::move(next);
    m_selKind = isHeader ? SelKind::header : SelKind::footer;
    m_typed.clear();
    touch();
}

void TemplateEditorController::selectArea(bool isHeader, int index)
{
    m_selKind = isHeader ? SelKind::header : SelKind::footer;
    m_selIndex = index;
    touch();
}

// Keeps the selection on the same element when it lies in this area: with 3 selected, deleting 1
// moves it to 2, deleting 3 clears it and deleting 5 leaves it. A selection in the body or in the
// other area is untouched. An area emptied this way stays set, with no elements.
void TemplateEditorController::deleteAreaElement(bool isHeader, int index)
{
    std::optional<PrintArea> &area = areaRef(isHeader);
    if (!area || index < 0 || index >= area->elements.size())
        return;
    PrintArea next = *area;
    next.elements.removeAt(index);
    area = std::move(next);
    const SelKind kind = isHeader ? SelKind::header : SelKind::footer;
    if (m_selKind == kind && m_selIndex) {
        if (*m_selIndex == index)
            m_selIndex.reset();
        else if (*m_selIndex > index)
            m_selIndex = *m_selIndex - 1;
    }
    m_typed.clear();
    touch();
}

// Works like moveLine() within one area: an element cannot cross from header to footer, and a
// target outside the list, or an area that is not set, changes nothing.
void TemplateEditorController::moveAreaElement(bool isHeader, int index, int step)
{
    std::optional<PrintArea> &area = areaRef(isHeader);
    const int target = index + step;
    if (!area || index < 0 || index >= area->elements.size() || target < 0 || target >= area->elements.size())
        return;
    PrintArea next = *area;
    next.elements.move(index, target);
    area = std::move(next);
    m_selIndex = target;
    m_typed.clear();
    touch();
}

// Turns a tapped preview row back into a selection: a negative area is the body, 1 the header, and
// any other value the footer. The index is the position in the source list, not the row on screen.
void TemplateEditorController::tapPreview(int sourceIndex, int area)
{
    m_selKind = area < 0 ? SelKind::line : area == 1 ? SelKind::header : SelKind::footer;
    m_selIndex = sourceIndex;
    touch();
}

// Replaces the lines with the defaults for this template's id and drops both areas. The edited
// name and paper width survive, because they are passed on from buildResult(). Only the working
// copy changes; it leaves the editor through save().
void TemplateEditorController::restoreDefault()
{
    const PrintTemplate r = buildResult();
    const PrintTemplate d = PrintTemplateManager::defaultTemplate(r.id, r.name, r.paperWidth);
    m_lines = d.lines;
    m_header.reset();
    m_footer.reset();
    m_selKind = SelKind::line;
    // Selects the first default line, or nothing when the defaults have no lines, so the index
    // never points into an empty list.
    m_selIndex = m_lines.isEmpty() ? std::nullopt : std::optional<int>(0);
    m_typed.clear();
    touch();
    m_tools.dialogs.showNotice({text(tk::restored_default_template)});
}

void TemplateEditorController::previewPrint()
{
    const RenderedPrint rendered =
        PrintTemplateRenderer::render(buildResult(), PrintSamples::templateOrder(m_original.id));
    // Builds the rows from the same sample order as previewLines(), but passes no selection, so
    // the dialog shows the edited state without marking a row.
    auto content = makeDialogController<TemplatePreviewDialog>(TemplatePreviewRows::rows(rendered.lines, m_paperWidth),
                                                               int(m_paperWidth));
    DialogOptions options;
    options.kind = u"TemplatePrintPreview"_s;
    options.title = text(tk::template_preview_print);
    options.titleBold = true;
    options.component = qmlModuleSource(u"features/templates/TemplatePreviewDialogContent.qml"_s);
    options.controller = content;
    options.scrollable = true;
    // Returns without waiting for the dialog to close. The lambda takes its values as parameters
    // because those are kept in the coroutine frame; captures would vanish with the temporary
    // lambda while the dialog is still open.
    merrow::runDetached(
        [](DialogService &dialogs, DialogOptions o) -> merrow::Task<void> {
            co_await dialogs.open(std::move(o));
        }(m_tools.dialogs, std::move(options)),
        m_tools.errors);
}

// Emits a fresh result and leaves m_original as it was, so a later save with a blank name still
// falls back to the name the editor was opened with.
void TemplateEditorController::save()
{
    Q_EMIT saved(buildResult());
}

// Carries no template and does not roll back the working copy; the edits simply stay in this
// controller.
void TemplateEditorController::cancel()
{
    Q_EMIT cancelled();
}

} // namespace kds
