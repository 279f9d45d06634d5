// The German translation: installed from the user's language, it turns the
// menus, the fit's texts and Qt's own dialog buttons German, gives numbers
// the decimal comma and keeps every menu's keys apart; without it (English,
// or a language the program has no translation for) nothing changes. The
// translation file itself is finished: every entry translated, with the
// source's placeholders and one mnemonic where the source has one.
#include "app/fit_panel.h"
#include "app/fit_panel_bootstrap.h"
#include "app/generator_dialog.h"
#include "app/import_dialog.h"
#include "app/fit_summary_label.h"
#include "app/program_files.h"
#include "app/translation.h"

#include "app_fixture.h"
#include "run_demo.h"

#include "velk_test.h"

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QLabel>
#include <QFile>
#include <QLibraryInfo>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <QXmlStreamReader>

#include <algorithm>
#include <list>
#include <memory>

namespace {

// The menu bar's titles, in their order.
QStringList menu_titles(QMainWindow& w)
{
    QStringList titles;
    for (QAction* a : w.menuBar()->actions())
        if (a->menu())
            titles << a->text();
    return titles;
}

// The letter after a single '&', lower case; none for a text without one.
QChar mnemonic(const QString& text)
{
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != u'&')
            continue;
        if (text[i + 1] == u'&') {
            ++i;
            continue;
        }
        return text[i + 1].toLower();
    }
    return {};
}

// Where two entries of one menu (the menu bar counts as one) share a
// mnemonic: "menu: A / B share x", one line each; empty when none do.
QStringList mnemonic_clashes(const QString& where, const QList<QAction*>& actions)
{
    QStringList clashes;
    QHash<QChar, QString> taken;
    for (QAction* a : actions) {
        if (a->isSeparator() || !a->isVisible())
            continue;
        const QChar m = mnemonic(a->text());
        if (!m.isNull()) {
            if (taken.contains(m))
                clashes << QStringLiteral("%1: %2 / %3 share %4").arg(where, taken[m], a->text(), m);
            taken.insert(m, a->text());
        }
        if (a->menu())
            clashes << mnemonic_clashes(a->text(), a->menu()->actions());
    }
    return clashes;
}

// Where two controls of a dialog share a mnemonic: its buttons' and its
// labels' (those that pass the key to a field) letters, one line each.
QStringList control_clashes(const QWidget& dialog)
{
    QStringList clashes;
    QHash<QChar, QString> taken;
    const auto take = [&](const QString& text) {
        const QChar m = mnemonic(text);
        if (m.isNull())
            return;
        if (taken.contains(m))
            clashes << QStringLiteral("%1: %2 / %3 share %4").arg(dialog.windowTitle(), taken[m], text, m);
        taken.insert(m, text);
    };
    for (const QAbstractButton* b : dialog.findChildren<QAbstractButton*>())
        take(b->text());
    for (const QLabel* l : dialog.findChildren<QLabel*>())
        if (l->buddy())
            take(l->text());
    return clashes;
}

// The repository, as the test main sets it.
QString source_dir() { return qEnvironmentVariable("VELK_SOURCE_DIR"); }

// Points along a line of slope about 1/2: a fit with a direction, whose
// numbers have decimals.
Point_list sloped_points()
{
    return {Point(0, 0), Point(1, 0.6), Point(2, 0.9), Point(3, 1.6), Point(4, 2.1), Point(5, 2.4)};
}

// A number with a decimal point or a decimal comma, not part of a word.
const QRegularExpression decimal_point(QStringLiteral("\\d\\.\\d"));
const QRegularExpression decimal_comma(QStringLiteral("\\d,\\d"));

} // namespace

class Test_translation : public QObject {
    Q_OBJECT

    QLocale locale_before;

private slots:
    void init()
    {
        app_test::reset_shared_state();
        locale_before = QLocale();
    }

    void cleanup()
    {
        remove_translations();
        QCOMPARE(QLocale(), locale_before);
        app_test::reset_shared_state();
    }

    void languages_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("installed");
        QTest::addColumn<QStringList>("titles");
        const QStringList english{"&File", "&Edit", "&Draw", "&View", "&Help"};
        const QStringList german{"&Datei", "&Bearbeiten", "&Zeichnen", "&Ansicht", "&Hilfe"};
        QTest::newRow("German, Germany") << "de_DE"
                                         << "de" << german;
        QTest::newRow("German, Austria") << "de_AT"
                                         << "de" << german;
        QTest::newRow("German, Switzerland") << "de_CH"
                                             << "de" << german;
        QTest::newRow("C") << "C"
                           << "" << english;
        QTest::newRow("English") << "en_US"
                                 << "" << english;
        QTest::newRow("French: no translation") << "fr_FR"
                                                << "" << english;
    }

    // The menus speak the first of the user's languages that the program
    // has a translation for; English otherwise.
    void languages()
    {
        QFETCH(QString, locale);
        QFETCH(QString, installed);
        QFETCH(QStringList, titles);
        QCOMPARE(install_translations(QLocale(locale)), installed);
        MyWindow w(500, 500);
        // These menus in this order, whatever others stand between them.
        QStringList shown = menu_titles(w);
        shown.erase(std::remove_if(shown.begin(), shown.end(), [&](const QString& t) { return !titles.contains(t); }),
                    shown.end());
        QCOMPARE(shown, titles);
        if (installed.isEmpty())
            QCOMPARE(QLocale(), locale_before);
    }

    // The user's language as the environment gives it, in a test process
    // of its own: Qt reads LANGUAGE before LC_ALL, LC_MESSAGES and LANG, and
    // the system locale it makes of LANGUAGE=de beside LANG=C.UTF-8 is named
    // German but writes numbers as C does.
    void environment_data()
    {
        QTest::addColumn<QByteArray>("language");
        QTest::addColumn<QByteArray>("lang");
        QTest::addColumn<QString>("installed");
        QTest::addColumn<QString>("decimal");
        QTest::newRow("LANGUAGE=de, LANG=C.UTF-8") << QByteArray("de") << QByteArray("C.UTF-8") << "de"
                                                   << ",";
        QTest::newRow("LANGUAGE=de:en, LANG=en_US.UTF-8") << QByteArray("de:en") << QByteArray("en_US.UTF-8") << "de"
                                                          << ",";
        QTest::newRow("LANGUAGE=fr:de, LANG=C.UTF-8") << QByteArray("fr:de") << QByteArray("C.UTF-8") << "de"
                                                      << ",";
        QTest::newRow("LANG=de_DE.UTF-8") << QByteArray() << QByteArray("de_DE.UTF-8") << "de"
                                          << ",";
        QTest::newRow("LANG=de_CH.UTF-8") << QByteArray() << QByteArray("de_CH.UTF-8") << "de"
                                          << ".";
        QTest::newRow("LANGUAGE=C, LANG=de_DE.UTF-8: the tests' English")
            << QByteArray("C") << QByteArray("de_DE.UTF-8") << ""
            << "";
        QTest::newRow("LANG=C.UTF-8") << QByteArray() << QByteArray("C.UTF-8") << ""
                                      << "";
    }

    void environment()
    {
        QFETCH(QByteArray, language);
        QFETCH(QByteArray, lang);
        QFETCH(QString, installed);
        QFETCH(QString, decimal);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LC_NUMERIC"})
            env.remove(QLatin1String(name));
        if (!language.isNull())
            env.insert(QStringLiteral("LANGUAGE"), QString::fromLatin1(language));
        env.insert(QStringLiteral("LANG"), QString::fromLatin1(lang));
        env.insert(QStringLiteral("VELK_EXPECT_LANGUAGE"), installed);
        env.insert(QStringLiteral("VELK_EXPECT_DECIMAL"), decimal);
        QProcess child;
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("environment_child")});
        QVERIFY(child.waitForFinished(120000));
        const QString output = QString::fromLocal8Bit(child.readAll());
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, qPrintable(output));
        QVERIFY2(output.contains(QLatin1String("PASS   : Test_translation::environment_child()")), qPrintable(output));
    }

    // The child of environment: installs from the system locale and
    // compares with what its parent expects.
    void environment_child()
    {
        if (!qEnvironmentVariableIsSet("VELK_EXPECT_LANGUAGE"))
            QSKIP("run by environment, in a process of its own");
        const QString expected = qEnvironmentVariable("VELK_EXPECT_LANGUAGE");
        QCOMPARE(install_translations(), expected);
        MyWindow w(500, 500);
        QCOMPARE(menu_titles(w).value(0), expected.isEmpty() ? QStringLiteral("&File") : QStringLiteral("&Datei"));
        if (!expected.isEmpty())
            QCOMPARE(QLocale().decimalPoint(), qEnvironmentVariable("VELK_EXPECT_DECIMAL"));
    }

    // What the command line prints is read by scripts: the same, word for
    // word and number for number, whatever the language.
    void command_line_stays_english_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("input");
        const QByteArray points("x,y\n0,0\n1,0.6\n2,0.9\n3,1.6\n4,2.1\n");
        QTest::newRow("--fit") << QStringList{"--fit", "-"} << points;
        QTest::newRow("--fit --json") << QStringList{"--fit", "-", "--json"} << points;
        QTest::newRow("a file that is not there") << QStringList{"--fit", "/nonexistent/points.csv"} << QByteArray();
        QTest::newRow("a row that does not read") << QStringList{"--fit", "-"} << QByteArray("x,y\n0,0\n1,a\n");
        QTest::newRow("wrong usage") << QStringList{"--no-such-option"} << QByteArray();
    }

    void command_line_stays_english()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, input);
        const QByteArray before = qgetenv("LANGUAGE");
        qputenv("LANGUAGE", "C");
        const Run english = run_demo(arguments, input);
        qputenv("LANGUAGE", "de");
        const Run german = run_demo(arguments, input);
        if (before.isNull())
            qunsetenv("LANGUAGE");
        else
            qputenv("LANGUAGE", before);
        QVERIFY(english.status >= 0);
        QCOMPARE(german.status, english.status);
        QCOMPARE(german.out, english.out);
        QCOMPARE(german.err, english.err);
        QVERIFY(!english.out.isEmpty() || !english.err.isEmpty());
    }

    // The entries of the File menu, and the help window's.
    void german_entries()
    {
        QCOMPARE(install_translations(QLocale(QStringLiteral("de_DE"))), QStringLiteral("de"));
        MyWindow w(500, 500);
        QVERIFY(app_test::menu_action(w, "&Datei", "&Punkte öffnen..."));
        QVERIFY(app_test::menu_action(w, "&Datei", "Punkte &speichern"));
        QVERIFY(app_test::menu_action(w, "&Datei", "&Beenden"));
        QVERIFY(app_test::menu_action(w, "&Ansicht", "&Fit-Bereich"));
        QVERIFY(app_test::menu_action(w, "&Bearbeiten", "Punkte &einfügen"));
        QCOMPARE(w.get_fit_panel()->windowTitle(), QStringLiteral("Fit"));
        // The undo entry names the step in German.
        app_test::choose(w, "&Zeichnen", "Punkte &erzeugen");
        QCOMPARE(app_test::menu(w, "&Bearbeiten")->actions().value(0)->text(),
                 QStringLiteral("&Rückgängig: Punkte erzeugen"));

        const Help_location where = help_location();
        VELK::Qt_help_window help(where.home, where.search_path, nullptr, "help viewer");
        QCOMPARE(menu_titles(help), QStringList({"&Datei", "&Gehe zu"}));
    }

    // Texts whose first German was a word for word copy that reads wrong:
    // an interval holding every angle, a direction that is chance, the
    // undo entry naming its step after a colon as German menus do.
    void german_wording_data()
    {
        QTest::addColumn<QString>("context");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("german");
        QTest::newRow("every angle") << "Fit_text"
                                     << "any"
                                     << "beliebig";
        QTest::newRow("direction by chance") << "Fit_text"
                                             << "): the line's direction is chance"
                                             << "): Die Richtung der Geraden ist zufällig";
        QTest::newRow("undo a step") << "point_edit"
                                     << "&Undo %1"
                                     << "&Rückgängig: %1";
        QTest::newRow("file there") << "Export_dialog"
                                    << "%1 exists already. Replace it?"
                                    << "%1 existiert bereits. Ersetzen?";
    }

    void german_wording()
    {
        QFETCH(QString, context);
        QFETCH(QString, source);
        QFETCH(QString, german);
        QCOMPARE(install_translations(QLocale(QStringLiteral("de_DE"))), QStringLiteral("de"));
        QCOMPARE(QCoreApplication::translate(context.toUtf8().constData(), source.toUtf8().constData()), german);
    }

    // A menu's entries (and the menu bar's titles) are reached by distinct
    // letters in German too.
    void german_mnemonics_apart()
    {
        install_translations(QLocale(QStringLiteral("de_DE")));
        MyWindow w(500, 500);
        const QStringList clashes = mnemonic_clashes(QStringLiteral("menu bar"), w.menuBar()->actions());
        QVERIFY2(clashes.isEmpty(), qPrintable(clashes.join(QLatin1Char('\n'))));
        const Help_location where = help_location();
        VELK::Qt_help_window help(where.home, where.search_path, nullptr, "help viewer");
        const QStringList help_clashes = mnemonic_clashes(QStringLiteral("help menu bar"), help.menuBar()->actions());
        QVERIFY2(help_clashes.isEmpty(), qPrintable(help_clashes.join(QLatin1Char('\n'))));
    }

    // The fit panel stands in the main window: its Alt keys and the menu
    // bar's are all different, in English and in German.
    void panel_apart_from_the_menu_bar_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::newRow("English") << "C";
        QTest::newRow("German") << "de_DE";
    }

    void panel_apart_from_the_menu_bar()
    {
        QFETCH(QString, locale);
        install_translations(QLocale(locale));
        MyWindow w(500, 500);
        QHash<QChar, QString> menus;
        for (const QAction* a : w.menuBar()->actions())
            if (!mnemonic(a->text()).isNull())
                menus.insert(mnemonic(a->text()), a->text());
        QVERIFY(menus.size() >= 7);
        QStringList texts;
        for (const QAbstractButton* b : w.get_fit_panel()->findChildren<QAbstractButton*>())
            texts << b->text();
        for (const QLabel* l : w.get_fit_panel()->findChildren<QLabel*>())
            if (l->buddy())
                texts << l->text();
        QVERIFY(texts.size() >= 3);
        QStringList clashes;
        for (const QString& text : texts)
            if (menus.contains(mnemonic(text)))
                clashes << text + " / " + menus[mnemonic(text)];
        QVERIFY2(clashes.isEmpty(), qPrintable(clashes.join(QLatin1Char('\n'))));
    }

    // So are the controls of the dialogs and of the fit panel.
    void german_dialog_mnemonics_apart()
    {
        install_translations(QLocale(QStringLiteral("de_DE")));
        Generator_dialog generator{Generator_choices{}};
        Bootstrap_dialog bootstrap{Bootstrap_choices{}};
        Import_dialog import(QStringLiteral("points.csv"), "a,b,c\n1,2,3\n", VELK::Point_file_options{});
        MyWindow w(500, 500);
        for (const QWidget* dialog : {static_cast<QWidget*>(&generator), static_cast<QWidget*>(&bootstrap),
                                      static_cast<QWidget*>(&import), static_cast<QWidget*>(w.get_fit_panel())}) {
            const QStringList clashes = control_clashes(*dialog);
            QVERIFY2(clashes.isEmpty(), qPrintable(clashes.join(QLatin1Char('\n'))));
        }
        QCOMPARE(generator.windowTitle(), QStringLiteral("Punkte erzeugen"));
        QCOMPARE(import.windowTitle(), QStringLiteral("Punkte importieren - points.csv"));
    }

    // The mnemonic check finds a clash where there is one.
    void mnemonic_clash_found()
    {
        QMenu m;
        m.addAction(QStringLiteral("&Speichern"));
        m.addAction(QStringLiteral("&Schließen"));
        m.addAction(QStringLiteral("Rock && &Roll"));
        QCOMPARE(mnemonic_clashes(QStringLiteral("m"), m.actions()).size(), 1);
        QCOMPARE(mnemonic(QStringLiteral("Rock && &Roll")), QChar(u'r'));
    }

    // Under German the status bar's and the panel's numbers take the
    // decimal comma, whatever the system's number locale.
    void german_numbers()
    {
        install_translations(QLocale(QStringLiteral("de_DE")));
        QCOMPARE(QLocale().decimalPoint(), QStringLiteral(","));
        MyWindow w(500, 500);
        app_test::show_and_settle(w);
        point_edit::add_points(sloped_points(), point_edit::generate_name);
        QTRY_VERIFY2(w.get_fit_summary()->text().contains(QStringLiteral("Winkel ")),
                     qPrintable(w.get_fit_summary()->text()));
        const QString summary = w.get_fit_summary()->text();
        QVERIFY2(summary.contains(decimal_comma) && summary.contains(QStringLiteral("Güte")), qPrintable(summary));
        QVERIFY2(!summary.contains(decimal_point), qPrintable(summary));
        const QString panel = w.get_fit_panel()->text();
        QVERIFY2(panel.contains(QStringLiteral("Schwerpunkt: (")), qPrintable(panel));
        QVERIFY2(panel.contains(decimal_comma) && !panel.contains(decimal_point), qPrintable(panel));
    }

    // Without a translation the words stay English and the numbers keep
    // the locale's own decimal mark.
    void english_numbers()
    {
        QVERIFY(install_translations(QLocale::c()).isEmpty());
        MyWindow w(500, 500);
        app_test::show_and_settle(w);
        point_edit::add_points(sloped_points(), point_edit::generate_name);
        QTRY_VERIFY2(w.get_fit_summary()->text().contains(QStringLiteral("angle ")),
                     qPrintable(w.get_fit_summary()->text()));
        const QString summary = w.get_fit_summary()->text();
        QVERIFY2(
            summary.contains(QRegularExpression(
                QStringLiteral("\\d") + QRegularExpression::escape(QLocale().decimalPoint()) + QStringLiteral("\\d"))),
            qPrintable(summary));
    }

    // Qt's own buttons follow, where the system has Qt's German.
    void qt_buttons_german()
    {
        if (!QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QStringLiteral("/qtbase_de.qm")))
            QSKIP("Qt's German (qtbase_de.qm) is not installed: scripts/install-deps installs it");
        install_translations(QLocale(QStringLiteral("de_DE")));
        QDialogButtonBox box(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
        QCOMPARE(box.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Abbrechen"));
    }

    // Removal gives back English and the locale found.
    void removal()
    {
        install_translations(QLocale(QStringLiteral("de_DE")));
        remove_translations();
        QCOMPARE(QLocale(), locale_before);
        MyWindow w(500, 500);
        QCOMPARE(menu_titles(w).value(0), QStringLiteral("&File"));
    }

    // Every entry of the German file is translated, keeps the source's
    // placeholders and has a mnemonic exactly where the source has one.
    void ts_file_finished()
    {
        QFile f(source_dir() + QStringLiteral("/translations/pca_demo_de.ts"));
        QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(f.fileName()));
        struct Entry {
            QString source, text, type;
        };
        QList<Entry> entries;
        QXmlStreamReader xml(&f);
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement)
                continue;
            if (xml.name() == QLatin1String("message"))
                entries.append(Entry());
            else if (xml.name() == QLatin1String("source") && !entries.isEmpty())
                entries.last().source = xml.readElementText();
            else if (xml.name() == QLatin1String("translation") && !entries.isEmpty()) {
                entries.last().type = xml.attributes().value(QLatin1String("type")).toString();
                entries.last().text = xml.readElementText();
            }
        }
        QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
        QVERIFY(entries.size() > 200);
        QStringList faults;
        static const QRegularExpression placeholder(QStringLiteral("%\\d"));
        const auto placeholders = [](const QString& s) {
            QStringList found;
            for (auto it = placeholder.globalMatch(s); it.hasNext();)
                found << it.next().captured();
            found.sort();
            return found;
        };
        for (const Entry& e : entries) {
            if (!e.type.isEmpty())
                faults << e.source + QStringLiteral(": ") + e.type;
            else if (e.text.isEmpty())
                faults << e.source + QStringLiteral(": empty");
            else if (placeholders(e.source) != placeholders(e.text))
                faults << e.source + QStringLiteral(": placeholders of ") + e.text;
            else if (mnemonic(e.source).isNull() != mnemonic(e.text).isNull())
                faults << e.source + QStringLiteral(": mnemonic of ") + e.text;
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }
};

VELK_TEST(Test_translation)
#include "test_translation.moc"
