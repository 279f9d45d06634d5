// The import dialog itself: its table follows every choice of the file's
// form at once, its column lists offer the header's names, the choice
// offered is preselected, and the choices made give the reader's options.
#include "velk_test.h"

#include "app/import_dialog.h"
#include "app/settings.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QFile>
#include <QFontMetrics>
#include <QPushButton>
#include <QSettings>
#include <QTableWidget>
#include <QtTest>

#include <algorithm>
#include <optional>
#include <string>

namespace {

// The table's rows as "a|b|c" lines joined by '/'.
QString table_text(const QTableWidget* t)
{
    QStringList rows;
    for (int r = 0; r < t->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < t->columnCount(); ++c)
            cells << (t->item(r, c) ? t->item(r, c)->text() : QString());
        while (!cells.isEmpty() && cells.last().isEmpty())
            cells.removeLast();
        rows << cells.join('|');
    }
    return rows.join('/');
}

QString headings(const QTableWidget* t)
{
    QStringList out;
    for (int c = 0; c < t->columnCount(); ++c)
        out << t->horizontalHeaderItem(c)->text().replace('\n', ' ');
    return out.join('|');
}

void choose(QComboBox* box, const QString& text)
{
    const int at = box->findText(text);
    QVERIFY2(at >= 0, qPrintable(text));
    box->setCurrentIndex(at);
}

} // namespace

class Test_import_dialog : public QObject {
    Q_OBJECT

private slots:
    // Changing the delimiter, the decimal mark or the header line splits the
    // preview anew at once, and the column lists follow.
    void the_preview_follows_the_form()
    {
        Import_dialog d("f.txt", "id time temp\n1 10 2.5\n2 11 3.5\n", {});
        QTableWidget* t = d.preview_table();
        QCOMPARE(d.delimiter_box()->currentText(), QString("Spaces"));
        QVERIFY(d.header_box()->isChecked());
        QCOMPARE(table_text(t), QString("1|10|2.5/2|11|3.5"));
        QCOMPARE(headings(t), QString("1: id (x)|2: time (y)|3: temp"));
        QCOMPARE(d.column_box("y")->count(), 3);

        choose(d.delimiter_box(), "Comma");
        QCOMPARE(table_text(t), QString("1 10 2.5/2 11 3.5"));
        QCOMPARE(d.column_box("x")->itemText(0), QString("1: id time temp"));
        QCOMPARE(d.options().delimiter, ',');

        choose(d.delimiter_box(), "Spaces");
        d.header_box()->setChecked(false);
        QCOMPARE(table_text(t), QString("id|time|temp/1|10|2.5/2|11|3.5"));
        QCOMPARE(d.column_box("x")->itemText(0), QString("field 1"));
        QCOMPARE(d.options().header, 0);
        QCOMPARE(d.options().delimiter, ' ');
    }

    // Until the user changes them, the form is left to the reader's
    // detection for the whole file.
    void the_form_is_detected_until_changed()
    {
        Import_dialog d("f.csv", "a;b;c\n1,5;2;3\n", {});
        QCOMPARE(d.delimiter_box()->currentText(), QString("Semicolon"));
        QCOMPARE(d.decimal_box()->currentIndex(), 1);
        const VELK::Point_file_options o = d.options();
        QCOMPARE(o.delimiter, char(0));
        QCOMPARE(o.decimal_comma, -1);
        QCOMPARE(o.header, -1);
        choose(d.decimal_box(), "Point (1.5)");
        QCOMPARE(d.options().decimal_comma, 0);
    }

    void choices_give_the_options_data()
    {
        QTest::addColumn<QString>("head");
        QTest::addColumn<QStringList>("chosen"); // role=entry
        QTest::addColumn<QString>("options");    // x y weight sx sy excluded, field numbers
        QTest::addColumn<bool>("skip");
        const QString head = "id,time,temperature,n,u\n1,10,20,2,0.5\n";
        QTest::newRow("as offered") << head << QStringList() << "1 2 0 0 0 0" << false;
        QTest::newRow("time and temperature")
            << head << QStringList{"x=2: time", "y=3: temperature"} << "2 3 0 0 0 0" << false;
        QTest::newRow("optional columns, skipping")
            << head << QStringList{"x=2: time", "y=3: temperature", "weight=4: n", "sy=5: u", "skip"} << "2 3 4 0 5 0"
            << true;
        QTest::newRow("an optional column chosen, then none")
            << head << QStringList{"weight=4: n", "weight=none"} << "1 2 0 0 0 0" << false;
        QTest::newRow("the header's weight and excluded preselected")
            << QString("a,b,Weight,excluded\n1,2,3,0\n") << QStringList() << "1 2 3 0 0 4" << false;
        QTest::newRow("no header") << QString("1;2;3\n4;5;6\n") << QStringList{"x=field 3", "y=field 1"}
                                   << "3 1 0 0 0 0" << false;
    }

    void choices_give_the_options()
    {
        QFETCH(QString, head);
        QFETCH(QStringList, chosen);
        QFETCH(QString, options);
        QFETCH(bool, skip);
        Import_dialog d("f.csv", head.toStdString(), {});
        for (const QString& c : chosen) {
            if (c == "skip") {
                d.skip_box()->setChecked(true);
                continue;
            }
            choose(d.column_box(c.section('=', 0, 0).toLatin1().constData()), c.section('=', 1));
        }
        const VELK::Point_file_options o = d.options();
        const QString got = QString("%1 %2 %3 %4 %5 %6")
                                .arg(o.x.number)
                                .arg(o.y.number)
                                .arg(o.weight.number)
                                .arg(o.sx.number)
                                .arg(o.sy.number)
                                .arg(o.excluded.number);
        QCOMPARE(got, options);
        QCOMPARE(o.skip_bad_rows, skip);
    }

    // A choice offered (one remembered for the header) is preselected, and
    // a column it names that the file lacks falls back to the reader's.
    void the_offered_choice_is_preselected()
    {
        VELK::Point_file_options offered;
        offered.x = VELK::Column_choice{{}, 3};
        offered.y = VELK::Column_choice{{}, 2};
        offered.weight = VELK::Column_choice{"n", 0};
        offered.sx = VELK::Column_choice{{}, 9};
        offered.delimiter = ';';
        offered.skip_bad_rows = true;
        Import_dialog d("f.csv", "id;time;temperature;n\n1;10;20;2\n", offered);
        QCOMPARE(d.column_box("x")->currentText(), QString("3: temperature"));
        QCOMPARE(d.column_box("y")->currentText(), QString("2: time"));
        QCOMPARE(d.column_box("weight")->currentText(), QString("4: n"));
        QCOMPARE(d.column_box("sx")->currentText(), QString("none"));
        QVERIFY(d.skip_box()->isChecked());
        QCOMPARE(d.options().delimiter, ';');
        QCOMPARE(headings(d.preview_table()), QString("1: id|2: time (y)|3: temperature (x)|4: n (weight)"));
    }

    // A choice kept in the settings is read back only when it is sound:
    // every field there, in its order and range; anything else is no
    // choice.
    void remembered_choices_are_checked_data()
    {
        QTest::addColumn<QString>("kept");
        QTest::addColumn<QString>("read"); // x y weight sx sy excluded delimiter decimal header skip; empty: none
        const QString rest = " weight=0 sx=0 sy=0 excluded=0 delimiter=59 decimal=1 header=1 skip=1";
        QTest::newRow("sound") << "a%3Bb x=2 y=1" + rest << "2 1 0 0 0 0 59 1 1 1";
        QTest::newRow("another header") << "a%3Bc x=2 y=1" + rest << "";
        QTest::newRow("a field missing")
            << "a%3Bb x=2 y=1 weight=0 sx=0 sy=0 excluded=0 delimiter=59 decimal=1 header=1"
            << "";
        QTest::newRow("fields out of order") << "a%3Bb y=1 x=2" + rest << "";
        QTest::newRow("no x") << "a%3Bb x=0 y=1" + rest << "";
        QTest::newRow("not a number") << "a%3Bb x=2a y=1" + rest << "";
        QTest::newRow("a negative field") << "a%3Bb x=-2 y=1" + rest << "";
        QTest::newRow("a huge field") << "a%3Bb x=99999999999999999999 y=1" + rest << "";
        QTest::newRow("a delimiter the reader lacks")
            << "a%3Bb x=2 y=1 weight=0 sx=0 sy=0 excluded=0 delimiter=65 decimal=1 header=1 skip=1"
            << "";
        QTest::newRow("a decimal mark out of range")
            << "a%3Bb x=2 y=1 weight=0 sx=0 sy=0 excluded=0 delimiter=59 decimal=2 header=1 skip=1"
            << "";
    }

    void remembered_choices_are_checked()
    {
        QFETCH(QString, kept);
        QFETCH(QString, read);
        reset_settings();
        {
            QSettings settings(settings_file_path(), QSettings::IniFormat);
            settings.setValue(column_choices_key, QStringList{kept});
        }
        const std::optional<VELK::Point_file_options> o = remembered_columns("a;b");
        QCOMPARE(o.has_value(), !read.isEmpty());
        if (o)
            QCOMPARE(QString("%1 %2 %3 %4 %5 %6 %7 %8 %9 %10")
                         .arg(o->x.number)
                         .arg(o->y.number)
                         .arg(o->weight.number)
                         .arg(o->sx.number)
                         .arg(o->sy.number)
                         .arg(o->excluded.number)
                         .arg(int(o->delimiter))
                         .arg(o->decimal_comma)
                         .arg(o->header)
                         .arg(o->skip_bad_rows ? 1 : 0),
                     read);
        reset_settings();
    }

    // Choices are kept for the latest headers only, any text a header
    // holds read back as it was, and the settings file stays ASCII.
    void remembered_choices_are_bounded()
    {
        reset_settings();
        const std::string base = "Wert (\xC2\xB0"
                                 "C);";
        VELK::Point_file_options o;
        for (int i = 0; i < max_remembered_headers + 5; ++i) {
            o.x.number = std::size_t(i) + 1;
            o.y.number = std::size_t(i) + 2;
            remember_columns(base + std::to_string(i) + " x=1\tz", o);
        }
        QVERIFY(!remembered_columns(base + "0 x=1\tz"));
        QVERIFY(!remembered_columns(base + "4 x=1\tz"));
        for (int i = 5; i < max_remembered_headers + 5; ++i) {
            const auto kept = remembered_columns(base + std::to_string(i) + " x=1\tz");
            QVERIFY(kept);
            QCOMPARE(kept->x.number, std::size_t(i) + 1);
        }
        // Chosen again, a header's choice is the latest and replaces the old.
        o.x.number = 7;
        remember_columns(base + "5 x=1\tz", o);
        remember_columns("new", o);
        QCOMPARE(remembered_columns(base + "5 x=1\tz")->x.number, std::size_t(7));
        QVERIFY(!remembered_columns(base + "6 x=1\tz"));
        QFile f(settings_file_path());
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray text = f.readAll();
        QVERIFY(std::all_of(text.begin(), text.end(), [](char c) { return c == '\n' || (c >= 0x20 && c < 0x7f); }));
        reset_settings();
    }

    // A column the header names weight, sx, sy or excluded is read as
    // such: its role offers no "none".
    void named_optional_columns_offer_no_none()
    {
        Import_dialog d("f.csv", "a,b,Weight,excluded\n1,2,3,0\n", {});
        QCOMPARE(d.column_box("weight")->findText("none"), -1);
        QCOMPARE(d.column_box("excluded")->findText("none"), -1);
        QCOMPARE(d.column_box("sx")->itemText(0), QString("none"));
        QCOMPARE(d.column_box("weight")->currentText(), QString("3: Weight"));
    }

    // A head of thousands of fields: the table shows the first 200, every
    // field can be chosen.
    void many_fields()
    {
        std::string head;
        for (int r = 0; r < 3; ++r) {
            for (int i = 0; i < 5000; ++i)
                head += (i ? "," : "") + (r == 0 ? "c" + std::to_string(i) : std::to_string(i));
            head += '\n';
        }
        Import_dialog d("wide.csv", head, {});
        QCOMPARE(d.preview_table()->columnCount(), 200);
        QCOMPARE(d.column_box("x")->count(), 5000);
        choose(d.column_box("y"), "4321: c4320");
        QCOMPARE(d.options().y.number, std::size_t(4321));
    }

    // The preview is read only: Tab leaves it for the next control rather
    // than walking its cells, so the keyboard reaches the check box and the
    // buttons below it.
    void tab_leaves_the_preview()
    {
        Import_dialog d("f.csv", "a,b,c\n1,2,3\n4,5,6\n", {});
        d.show();
        QVERIFY(QTest::qWaitForWindowActive(&d));
        QTableWidget* t = d.preview_table();
        t->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(t->hasFocus());
        QTest::keyClick(t, Qt::Key_Tab);
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(d.findChild<QCheckBox*>("skip bad rows")));
    }

    // Every heading is shown whole: a column is as wide as its name, bold
    // once it is chosen, and what it is read as.
    void headings_are_not_cut_off()
    {
        Import_dialog d("f.csv", "id,temperature_in_kelvin,humidity_in_percent\n1,2,3\n", {});
        choose(d.column_box("x"), "3: humidity_in_percent");
        choose(d.column_box("y"), "2: temperature_in_kelvin");
        QTableWidget* t = d.preview_table();
        for (int c = 0; c < t->columnCount(); ++c) {
            const QTableWidgetItem* item = t->horizontalHeaderItem(c);
            const QFontMetrics metrics(item->font());
            for (const QString& line : item->text().split('\n'))
                QVERIFY2(t->columnWidth(c) > metrics.horizontalAdvance(line), qPrintable(line));
        }
    }

    // x and y must be two columns.
    void ok_needs_two_columns()
    {
        Import_dialog d("f.csv", "a,b,c\n1,2,3\n", {});
        QPushButton* ok = d.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
        QVERIFY(ok->isEnabled());
        choose(d.column_box("y"), "1: a");
        QVERIFY(!ok->isEnabled());
        choose(d.column_box("y"), "3: c");
        QVERIFY(ok->isEnabled());
    }
};

VELK_TEST(Test_import_dialog)
#include "test_import_dialog.moc"
