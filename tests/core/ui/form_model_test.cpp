// The generic form: the model's rows under the model tester, what it keeps of typed texts, what its
// delegates' calls report; and the record adapter's rows and edits with their validation, over the printer's
// and the TV settings' field tables.
#include "core/l10n/kds_texts.h"
#include "core/ui/form_model.h"
#include "records/field_form.h"
#include "records/printer.h"
#include "records/tv_call_settings.h"
#include "test_registry.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

using namespace kds;
using namespace Qt::StringLiterals;

namespace {

// Builds a row with the fields these tests vary. The value and the text are set separately because
// the model treats them differently: the value is the record's, the text is what the box shows.
// Both are empty unless given.
FormRow row(const QString &key, FormKind kind, const QVariant &value = {}, const QString &text = {})
{
    FormRow r = FormRow::fixed(key, kind, key.toUpper());
    r.value = value;
    r.text = text;
    return r;
}

// Looks the role up by its name, the way QML delegates address it, so the tests do not depend on
// role numbers.
QVariant roleOf(const FormModel &model, int rowIndex, const QByteArray &role)
{
    return model.data(model.index(rowIndex), model.roleOf(role));
}

} // namespace

class FormModelTest : public QObject
{
    Q_OBJECT

    KdsTexts texts{QLocale(QLocale::Chinese, QLocale::China)};
    // The texts are fixed to Chinese (China) by the member above, so the expected labels and error
    // messages do not vary with the machine's locale.
    const KdsLocalizations &zh() const { return texts.current(); }

private Q_SLOTS:
    void rows_underTheModelTester_typedTextsKeptUntilReset()
    {
        FormModel model;
        // Attached before the first change, so it watches each later reset, insert, move and
        // removal, and reports a breach of the item model rules as a failure of this test.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.reset({row(u"name"_s, FormKind::text, u"a"_s, u"a"_s), row(u"on"_s, FormKind::toggle, true),
                     row(u"size"_s, FormKind::real, 20.0, u"20"_s)});
        QCOMPARE(model.rowCount(), 3);
        QCOMPARE(roleOf(model, 0, "kind").toString(), u"text"_s);
        // The kind reaches the delegates as a string, and the toggle kind is called "switch"
        // there.
        QCOMPARE(roleOf(model, 1, "kind").toString(), u"switch"_s);

        // The user types; the record then changes elsewhere: the box keeps what was typed, the value follows.
        model.edit(u"size"_s, u"24."_s);
        // Set by hand to see whether the error outlives the update below, as the typed text does.
        model.setError(u"size"_s, u"bad"_s);
        // The record now holds 24 while the box holds "24.". Replacing the text with "24" would
        // take away the decimal point of someone still typing a fraction, so update() refreshes
        // the value and leaves text and error alone.
        model.update({row(u"name"_s, FormKind::text, u"b"_s, u"b"_s), row(u"on"_s, FormKind::toggle, false),
                      row(u"size"_s, FormKind::real, 24.0, u"24"_s)});
        QCOMPARE(model.row(u"size"_s)->text, u"24."_s);
        QCOMPARE(model.row(u"size"_s)->error, u"bad"_s);
        QCOMPARE(model.row(u"size"_s)->value.toDouble(), 24.0);
        // This row was never edited, and its text still stays "a" although the new row says "b".
        // For a row it already has, update() keeps the shown text without asking whether it was
        // typed; reset() is the way to replace it.
        QCOMPARE(model.row(u"name"_s)->text, u"a"_s);
        QCOMPARE(roleOf(model, 1, "value").toBool(), false);

        // A reset (start, restore) shows the record's texts again and clears the errors.
        model.reset({row(u"name"_s, FormKind::text, u"b"_s, u"b"_s), row(u"size"_s, FormKind::real, 24.0, u"24"_s)});
        // The "on" row is missing from the new list, so it is gone: a reset replaces the set of
        // rows as well as their contents.
        QCOMPARE(model.rowCount(), 2);
        QCOMPARE(model.row(u"size"_s)->text, u"24"_s);
        QCOMPARE(model.row(u"size"_s)->error, QString());

        // Many rows, reordered and emptied.
        QList<FormRow> many;
        // Even rows are colours and odd rows integers, so neighbours differ in kind, and a row
        // that kept its old contents after the reversal would not match its key.
        for (int i = 0; i < 200; ++i)
            many.append(row(u"k%1"_s.arg(i), i % 2 ? FormKind::integer : FormKind::colour, i, QString::number(i)));
        model.update(many);
        // The same 200 keys come back in the opposite order, so this update has to rearrange rows
        // without adding or removing one.
        std::reverse(many.begin(), many.end());
        model.update(many);
        QCOMPARE(model.rowCount(), 200);
        model.update({});
        QCOMPARE(model.rowCount(), 0);
    }

    void delegateCalls_reportOnlyLiveRowsAndValuesInRange()
    {
        FormModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // The stepper starts at its upper limit, 5 in a range of 1 to 5, so one step up must be
        // refused and one step down accepted.
        FormRow count = row(u"count"_s, FormKind::stepper, qint64(5), u"5"_s);
        count.minimum = 1;
        count.maximum = 5;
        FormRow hidden = row(u"hidden"_s, FormKind::toggle, false);
        hidden.visible = false;
        FormRow locked = row(u"locked"_s, FormKind::text);
        locked.enabled = false;
        // Two options make 0 and 1 the valid choices; the edit to 2 below is the first index past
        // the end.
        FormRow choice = row(u"mode"_s, FormKind::choice, 0);
        choice.options = {u"a"_s, u"b"_s};
        model.reset({count, hidden, locked, choice, row(u"colour"_s, FormKind::colour, QColor(Qt::black))});
        // Both spies are created after the reset, so they count nothing but what the delegates'
        // calls cause.
        QSignalSpy edited(&model, &FormModel::edited);
        QSignalSpy activated(&model, &FormModel::activated);

        QCOMPARE(roleOf(model, 0, "canIncrease").toBool(), false);
        QCOMPARE(roleOf(model, 0, "canDecrease").toBool(), true);
        // Derived from the colour value: black counts as dark.
        QCOMPARE(roleOf(model, 4, "dark").toBool(), true);
        // The step would give 6. It is dropped rather than held at 5, so nothing is reported at
        // all.
        model.step(u"count"_s, 1); // above the maximum
        model.edit(u"hidden"_s, true);
        model.edit(u"locked"_s, u"x"_s);
        model.edit(u"mode"_s, 2); // no such option
        model.edit(u"nothing"_s, 1);
        model.activate(u"hidden"_s);
        // Hidden and disabled rows, values out of range and unknown keys are refused silently:
        // neither signal is emitted and the caller gets no error.
        QCOMPARE(edited.count(), 0);
        QCOMPARE(activated.count(), 0);

        // The refused step left the value at 5, so this one reports 5 - 1 = 4.
        model.step(u"count"_s, -1);
        model.edit(u"mode"_s, 1);
        model.activate(u"colour"_s);
        QCOMPARE(edited.count(), 2);
        // The recorded arguments carry the new value at index 1. For a stepper it is the resulting
        // number, not the step; for a choice it is the option's index.
        QCOMPARE(edited.at(0).at(1).toLongLong(), 4);
        QCOMPARE(edited.at(1).at(1).toInt(), 1);
        QCOMPARE(activated.count(), 1);
    }

    void adapterRows_fromTheTable()
    {
        const RecordForm<Printer> form(Printer::fields());
        Printer p;
        p.name = u"Bar"_s;
        p.port = 9100;
        p.printMode = PrinterPrintMode::raster;
        // The rows come back in the order of the keys asked for, which is why the checks below go
        // by position.
        const QList<FormRow> rows =
            form.rows(p, {u"name"_s, u"port"_s, u"printMode"_s, u"beep"_s, u"spoolerName"_s}, zh());
        QCOMPARE(rows.at(0).label, u"打印机名称"_s);
        QCOMPARE(rows.at(0).hint, u"请输入打印机名称"_s);
        QCOMPARE(rows.at(0).text, u"Bar"_s);
        QCOMPARE(rows.at(1).kind, FormKind::integer);
        QCOMPARE(rows.at(1).text, u"9100"_s);
        // The limit comes from the field table and travels with the row, so the model can check a
        // range without knowing the record.
        QCOMPARE(rows.at(1).maximum, std::optional<double>(65535));
        QCOMPARE(rows.at(2).options, (QStringList{u"指令"_s, u"图形"_s, u"自动"_s}));
        // A choice row carries the index into its options instead of the enumerator: raster is the
        // second of the three labels, so 1.
        QCOMPARE(rows.at(2).value.toInt(), 1);
        QCOMPARE(rows.at(3).kind, FormKind::toggle);
        QCOMPARE(rows.at(4).kind, FormKind::custom); // a field no form shows

        const RecordForm<TvCallSettings> tv(TvCallSettings::fields());
        TvCallSettings s;
        s.popupNumberFontSize = 72.5;
        QCOMPARE(tv.row(s, u"popupNumberFontSize"_s, zh()).text, u"72"_s); // the whole part, not rounded
        const FormRow colour = tv.row(s, u"popupBackgroundColor"_s, zh());
        // The alpha comes first in the text: DD is the alpha and the colour itself is black. The
        // value is the record's default, as the test sets no colour.
        QCOMPARE(colour.text, u"#DD000000"_s);
        QCOMPARE(colour.label, u"框体背景色"_s);
        QCOMPARE(tv.row(s, u"audioCount"_s, zh()).label, u"声音次数"_s);
    }

    void adapterEdits_validatedWithTheCataloguesTexts_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("edited");
        // The stored text is the JSON form of the field, so strings carry their quotes and an
        // emptied number reads null. The "-" stands for no record at all, which is different from
        // null.
        QTest::addColumn<QString>("stored"); // the field's map value after the edit, "-" when refused
        QTest::addColumn<QString>("error");
        // Spaces around a number are trimmed before it is read.
        QTest::newRow("port") << u"port"_s << QVariant(u" 9100 "_s) << u"9100"_s << QString();
        QTest::newRow("port out of range") << u"port"_s << QVariant(u"70000"_s) << u"-"_s << u"端口号范围: 1-65535"_s;
        QTest::newRow("port not a number") << u"port"_s << QVariant(u"91a"_s) << u"-"_s << u"请输入有效的数字"_s;
        // An empty text is a valid edit for the port: it clears the field, without an error. The
        // name below is required, and even spaces count as empty there.
        QTest::newRow("port emptied") << u"port"_s << QVariant(QString()) << u"null"_s << QString();
        QTest::newRow("feed below zero") << u"paperFeed"_s << QVariant(u"-1"_s) << u"-"_s << u"不能小于 0"_s;
        QTest::newRow("name required") << u"name"_s << QVariant(u"  "_s) << u"-"_s << u"请输入打印机名称"_s;
        QTest::newRow("name") << u"name"_s << QVariant(u"Bar 2"_s) << u"\"Bar 2\""_s << QString();
        // A choice is edited by its position in the options: 2 is the third one, stored as "auto".
        QTest::newRow("mode by index") << u"printMode"_s << QVariant(2) << u"\"auto\""_s << QString();
        QTest::newRow("switch") << u"beep"_s << QVariant(true) << u"true"_s << QString();
        // Refused without a message: the edit gives neither a record nor an error text, so a
        // caller has to look at the record to know that nothing was stored.
        QTest::newRow("not a form field") << u"spoolerName"_s << QVariant(u"x"_s) << u"-"_s << QString();
    }
    void adapterEdits_validatedWithTheCataloguesTexts()
    {
        QFETCH(QString, key);
        QFETCH(QVariant, edited);
        QFETCH(QString, stored);
        QFETCH(QString, error);
        const RecordForm<Printer> form(Printer::fields());
        Printer p;
        p.name = u"Bar"_s;
        // Starts from 80, so that a stored 9100 can only have come from the edit.
        p.port = 80;
        // apply() hands back an edited record in its result; whether the edit was accepted is read
        // from that record's presence.
        const FieldEdit<Printer> edit = form.apply(p, key, edited, zh());
        QCOMPARE(edit.error, error);
        // A refused edit has no record to read, so the row ends here, before the record is
        // dereferenced.
        if (stored == u"-"_s) {
            QVERIFY(!edit.record);
            return;
        }
        QVERIFY(edit.record);
        QCOMPARE(QString::fromStdString(edit.record->toMap().at(key.toStdString()).dump()), stored);
    }

    // The TV settings hold typed numbers to their limits instead of refusing them.
    void heldRanges_bringValuesToTheLimit()
    {
        const RecordForm<TvCallSettings> form(TvCallSettings::fields());
        const TvCallSettings s;
        // Typing 0 gives 1, the lower limit, and 500 in the line below gives 300, the upper one.
        // Both edits count as accepted, so a record is returned.
        QCOMPARE(form.apply(s, u"popupStaySeconds"_s, u"0"_s, zh()).record->popupStaySeconds, 1);
        QCOMPARE(form.apply(s, u"popupNumberFontSize"_s, u"500"_s, zh()).record->popupNumberFontSize, 300.0);
        QCOMPARE(form.apply(s, u"calledListFontSize"_s, u" 24.5 "_s, zh()).record->calledListFontSize, 24.5);
        // Text that is not a number has no nearest limit, so it is refused with an error even in a
        // form that holds its ranges.
        const FieldEdit<TvCallSettings> letters = form.apply(s, u"popupStaySeconds"_s, u"12a"_s, zh());
        QVERIFY(!letters.record);
        QCOMPARE(letters.error, u"请输入有效的数字"_s);
        QCOMPARE(form.apply(s, u"popupEffect"_s, 3, zh()).record->popupEffect, TvCallPopupEffect::blinkThenStay);
        // The colour is stored as its ARGB number in 64 bits. With the alpha 0x80 the number is
        // 2148676694, above the largest signed 32-bit value, so a plain int would turn it
        // negative.
        QCOMPARE(form.apply(s, u"popupIconColor"_s, QColor::fromRgba(0x80123456), zh()).record->popupIconColor,
                 qint64(0x80123456));
    }
};

KDS_TEST_CLASS(FormModelTest)
#include "form_model_test.moc"
