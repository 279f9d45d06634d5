// The import dialog itself: its table follows every choice of the file's
// form at once, its column lists offer the header's names, the choice
// offered is preselected, and the choices made give the reader's options.
#include "velk_test.h"

#include "app/import_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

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
