// The model of the red line in the window: the Fit menu and the panel's
// model box in step and kept in the settings, Set Lambda..., the status
// bar's and the panel's words, and the names the help gives.
#include "model_window_fixtures.h"
#include "velk_test.h"

#include "app/point_data_file.h"

using namespace model_window_test;

// Drives the choice of fit model through windows opened in the test and checks that the choice in
// memory, the settings file, the Fit menu, the panel and the status bar all agree. The choice is
// shared by every window, so a test acts on one control and then reads the others, at times in a
// second window. Dropping the choice in memory makes the next reader take it from the settings,
// which is how a new run is imitated. Expected numbers come either from fixed texts or from a
// direct call of the fit on the same points. Because settings and choice outlive a window, both
// are reset around each test.
class Test_fit_model_window : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        // The settings are cleared before the choice is forgotten, so that the next reader of the
        // choice finds nothing kept and starts from the defaults: orthogonal, lambda 1, seed 1.
        reset_shared_state();
        reset_settings();
        forget_model_choice();
    }
    void cleanup()
    {
        // Windows go first, so that nothing they might keep while closing outlasts the reset of
        // the settings below.
        qDeleteAll(stray_windows());
        reset_settings();
        forget_model_choice();
    }

    // A model chosen in the menu shows in the panel's box, one chosen in
    // the box in the menu, of this window and of another; the choice, and
    // a lambda typed in the panel, are kept in the settings.
    void menu_and_panel_in_step()
    {
        MyWindow w(500, 500);
        // Both windows are open before anything is chosen, so the second must follow a change made
        // in the first, not just read it at its start.
        MyWindow other(500, 500);
        Fit_menu* menu = fit_menu(w);
        QVERIFY(menu);
        QVERIFY(menu->model_entry(VELK::Fit_model::orthogonal)->isChecked());
        QCOMPARE(model_box(w)->currentData().toInt(), int(VELK::Fit_model::orthogonal));

        menu->model_entry(VELK::Fit_model::york)->trigger();
        QCOMPARE(current_model_choice().model, VELK::Fit_model::york);
        QCOMPARE(kept_model_choice().model, VELK::Fit_model::york);
        QCOMPARE(model_box(w)->currentData().toInt(), int(VELK::Fit_model::york));
        QCOMPARE(model_box(other)->currentData().toInt(), int(VELK::Fit_model::york));
        QVERIFY(fit_menu(other)->model_entry(VELK::Fit_model::york)->isChecked());
        QVERIFY(!fit_menu(other)->model_entry(VELK::Fit_model::orthogonal)->isChecked());
        // Only Deming takes a lambda, so the field is off under York and comes on once Deming is
        // chosen below.
        QVERIFY(!lambda_field(w)->isEnabled());

        QComboBox* box = model_box(other);
        const int deming = box->findData(int(VELK::Fit_model::deming));
        // Setting the index from code does not emit activated(), which Qt keeps for the user's own
        // choice, so the signal is emitted by hand to stand for a click.
        box->setCurrentIndex(deming);
        emit box->activated(deming);
        QCOMPARE(current_model_choice().model, VELK::Fit_model::deming);
        QVERIFY(menu->model_entry(VELK::Fit_model::deming)->isChecked());
        QVERIFY(!menu->model_entry(VELK::Fit_model::york)->isChecked());
        QVERIFY(lambda_field(w)->isEnabled());

        // A lambda above 0 is taken when the field is left; anything else
        // is not, and the field shows the lambda in use again.
        QLineEdit* field = lambda_field(w);
        // setText() does not emit editingFinished() either; the emit below stands for leaving the
        // field.
        field->setText(QStringLiteral("2.5"));
        emit field->editingFinished();
        QCOMPARE(current_model_choice().lambda, 2.5);
        QCOMPARE(kept_model_choice().lambda, 2.5);
        QCOMPARE(lambda_field(other)->text(), QStringLiteral("2.5"));
        QLabel* message = w.get_fit_panel()->findChild<QLabel*>(QStringLiteral("lambda message"));
        QVERIFY(message && message->isHidden());
        // Zero and a negative are not above 0, "x" and the empty text are no numbers, 1e999
        // overflows a double, and 1e-320 is above 0 but below the smallest normal double, about
        // 2.2e-308. Each must leave 2.5 in use.
        for (const char* bad : {"0", "-1", "x", "", "1e999", "1e-320"}) {
            field->setText(QString::fromLatin1(bad));
            emit field->editingFinished();
            QCOMPARE(current_model_choice().lambda, 2.5);
            QCOMPARE(field->text(), QStringLiteral("2.5"));
            // The panel says what was typed and that it was not taken.
            QVERIFY2(!message->isHidden() && message->text().contains(QStringLiteral("“%1”").arg(bad)),
                     qPrintable(message->text()));
        }
        // The loop leaves the message showing, so entering a sound value must take it away, even
        // though 2.5 is the lambda already in use.
        field->setText(QStringLiteral("2.5"));
        emit field->editingFinished();
        QVERIFY(message->isHidden());
        // The next run starts with it.
        forget_model_choice();
        // With the choice in memory dropped, this window has only the settings to learn Deming and
        // 2.5 from.
        MyWindow next(500, 500);
        QVERIFY(fit_menu(next)->model_entry(VELK::Fit_model::deming)->isChecked());
        QCOMPARE(lambda_field(next)->text(), QStringLiteral("2.5"));
    }

    // What the settings keep is read back checked, field by field: what is
    // not sound counts as absent.
    void kept_choice_read_back_data()
    {
        // The first three columns are the texts put into the settings, the last three what must be
        // read back. Where a row spoils one field, the other two must still come through or keep
        // their defaults.
        QTest::addColumn<QString>("model");
        QTest::addColumn<QString>("lambda");
        QTest::addColumn<QString>("seed");
        QTest::addColumn<int>("want_model");
        QTest::addColumn<double>("want_lambda");
        QTest::addColumn<qulonglong>("want_seed");
        const int orth = int(VELK::Fit_model::orthogonal);
        QTest::newRow("sound") << "york"
                               << "2"
                               << "7" << int(VELK::Fit_model::york) << 2.0 << 7ull;
        QTest::newRow("every name") << "ols-xy"
                                    << "0.25"
                                    << "0" << int(VELK::Fit_model::ols_xy) << 0.25 << 0ull;
        // This seed is 2^64 - 1, the largest that 64 bits hold; the row "seed past 64 bits" is one
        // more.
        QTest::newRow("exponent") << "deming"
                                  << "1e-3"
                                  << "18446744073709551615" << int(VELK::Fit_model::deming) << 0.001
                                  << 18446744073709551615ull;
        // A null QString stands for a key that is not written at all, so this row gives the
        // defaults that every unsound field falls back to.
        QTest::newRow("nothing kept") << QString() << QString() << QString() << orth << 1.0 << 1ull;
        QTest::newRow("name in capitals") << "York"
                                          << "1"
                                          << "1" << orth << 1.0 << 1ull;
        QTest::newRow("unknown name") << "ransac"
                                      << "1"
                                      << "1" << orth << 1.0 << 1ull;
        QTest::newRow("name with a blank") << "sma "
                                           << "1"
                                           << "1" << orth << 1.0 << 1ull;
        // Deming stays although its lambda is dropped: a bad field does not take the sound ones
        // with it.
        QTest::newRow("lambda 0") << "deming"
                                  << "0"
                                  << "1" << int(VELK::Fit_model::deming) << 1.0 << 1ull;
        QTest::newRow("lambda below 0") << "deming"
                                        << "-2"
                                        << "1" << int(VELK::Fit_model::deming) << 1.0 << 1ull;
        QTest::newRow("lambda nan") << "deming"
                                    << "nan"
                                    << "1" << int(VELK::Fit_model::deming) << 1.0 << 1ull;
        QTest::newRow("lambda inf") << "deming"
                                    << "inf"
                                    << "1" << int(VELK::Fit_model::deming) << 1.0 << 1ull;
        QTest::newRow("lambda too large") << "deming"
                                          << "1e999"
                                          << "1" << int(VELK::Fit_model::deming) << 1.0 << 1ull;
        QTest::newRow("lambda too small to fit with") << "deming"
                                                      << "1e-320"
                                                      << "1" << int(VELK::Fit_model::deming) << 1.0 << 1ull;
        // Reading must not depend on the user's locale or stop at the comma: the result is the
        // default 1, neither 2.5 nor 2.
        QTest::newRow("lambda decimal comma") << "deming"
                                              << "2,5"
                                              << "1" << int(VELK::Fit_model::deming) << 1.0 << 1ull;
        QTest::newRow("lambda with text") << "deming"
                                          << "2x"
                                          << "1" << int(VELK::Fit_model::deming) << 1.0 << 1ull;
        QTest::newRow("seed below 0") << "robust"
                                      << "1"
                                      << "-1" << int(VELK::Fit_model::robust) << 1.0 << 1ull;
        // One past the largest seed must count as absent and give 1; wrapping round would give 0,
        // and clamping 18446744073709551615.
        QTest::newRow("seed past 64 bits") << "robust"
                                           << "1"
                                           << "18446744073709551616" << int(VELK::Fit_model::robust) << 1.0 << 1ull;
        QTest::newRow("seed with a blank") << "robust"
                                           << "1"
                                           << " 5" << int(VELK::Fit_model::robust) << 1.0 << 1ull;
    }
    void kept_choice_read_back()
    {
        QFETCH(QString, model);
        QFETCH(QString, lambda);
        QFETCH(QString, seed);
        QFETCH(int, want_model);
        QFETCH(double, want_lambda);
        QFETCH(qulonglong, want_seed);
        // isNull() rather than isEmpty(), so that a row could also keep an empty text, which is
        // not the same as keeping nothing.
        if (!model.isNull())
            keep_text(fit_model_key, model);
        if (!lambda.isNull())
            keep_text(fit_lambda_key, lambda);
        if (!seed.isNull())
            keep_text(fit_seed_key, seed);
        // init() has forgotten the choice, so this first call reads the settings written just
        // above; calling it before them would fetch the defaults.
        const Model_choice c = current_model_choice();
        QCOMPARE(int(c.model), want_model);
        QCOMPARE(c.lambda, want_lambda);
        QCOMPARE(qulonglong(c.seed), want_seed);
        // A window shows what was read.
        MyWindow w(500, 500);
        QVERIFY(fit_menu(w)->model_entry(VELK::Fit_model(want_model))->isChecked());
    }

    // A setting of another kind than text counts as absent too.
    void kept_choice_of_another_kind()
    {
        {
            // The inner block ends the life of this QSettings, whose destructor writes pending
            // changes out, before the choice is read below.
            QSettings s(settings_file_path(), QSettings::IniFormat);
            s.setValue(QLatin1String(fit_model_key), QStringList{"york", "sma"});
            // As text, 3 would be a sound lambda, so reading 1.0 below shows that it was the kind
            // of the value that ruled it out.
            s.setValue(QLatin1String(fit_lambda_key), 3);
        }
        const Model_choice c = current_model_choice();
        QCOMPARE(c.model, VELK::Fit_model::orthogonal);
        QCOMPARE(c.lambda, 1.0);
    }

    // Set Lambda... asks for Deming's lambda and chooses Deming with it.
    void set_lambda_entry()
    {
        MyWindow w(500, 500);
        show_and_settle(w);
        // Timers tied to this object die with it, so a pending answer cannot run after the test
        // has returned and its captured locals are gone.
        QObject context;
        bool answered = false;
        // Looks for a visible input dialog and, if there is none yet, tries again in 20 ms. It is
        // a std::function because it has to name itself to be posted again.
        std::function<void()> answer = [&] {
            for (QWidget* t : QApplication::topLevelWidgets())
                if (auto* d = qobject_cast<QInputDialog*>(t); d && d->isVisible()) {
                    d->setDoubleValue(0.4);
                    d->accept();
                    answered = true;
                    return;
                }
            QTimer::singleShot(20, &context, answer);
        };
        // Must be posted before the trigger: the entry returns only once its dialog has closed, so
        // the answer has to come from the event loop running meanwhile.
        QTimer::singleShot(0, &context, answer);
        fit_menu(w)->lambda_entry()->trigger();
        QVERIFY(answered);
        QCOMPARE(current_model_choice().model, VELK::Fit_model::deming);
        QCOMPARE(current_model_choice().lambda, 0.4);
        QVERIFY(fit_menu(w)->model_entry(VELK::Fit_model::deming)->isChecked());
        QCOMPARE(lambda_field(w)->text(), QStringLiteral("0.4"));
    }

    // The model's rows fit the panel's columns, which keep their widths.
    void panel_rows_fit()
    {
        MyWindow w(500, 500);
        show_and_settle(w);
        put_points(pearson(), true);
        // Waits until the window has caught up with the store's latest change, so that the panel
        // is measured with these points in it.
        QTRY_COMPARE(w.get_seen_change_count(), change_count);
        Fit_panel* panel = w.get_fit_panel();
        panel->show();
        QVERIFY(QTest::qWaitForWindowExposed(panel));
        QCoreApplication::processEvents();
        // Taken once before any model is chosen; each model below is held to this same width.
        const int width = panel->width();
        for (VELK::Fit_model m : {VELK::Fit_model::york, VELK::Fit_model::robust, VELK::Fit_model::deming}) {
            choose_model(m, 0.125);
            QCoreApplication::processEvents();
            // Applies any pending layout at once, so that the label widths read next belong to the
            // texts of the model just chosen.
            panel->widget()->layout()->activate();
            QCOMPARE(panel->width(), width);
            for (QLabel* l : panel->widget()->findChildren<QLabel*>()) {
                const QFontMetrics metrics(l->font());
                // A label may wrap at blanks, so it is each single word, not the whole text, that
                // has to fit the label's width.
                for (const QString& word : l->text().split(' '))
                    QVERIFY2(metrics.horizontalAdvance(word) <= l->contentsRect().width(), qPrintable(l->text()));
            }
        }
    }

    // The status bar's words: the model, its line to four decimals in the
    // user's locale, the points used.
    void summary_text_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("want");
        // York's slope -0.480533 and intercept 5.47991 become −0.4805 and 5.4799. The minus is the
        // typographic sign, not the hyphen that the panel's rows use, and German changes only the
        // decimal separator.
        QTest::newRow("C") << "C" << QStringLiteral("York: y = −0.4805·x + 5.4799   n = 10");
        QTest::newRow("en_US") << "en_US" << QStringLiteral("York: y = −0.4805·x + 5.4799   n = 10");
        QTest::newRow("de_DE") << "de_DE" << QStringLiteral("York: y = −0,4805·x + 5,4799   n = 10");
    }
    void summary_text()
    {
        QFETCH(QString, locale);
        QFETCH(QString, want);
        const VELK::Model_fit fit = VELK::fit_model(VELK::Fit_model::york, pearson());
        QVERIFY(fit.ok);
        Model_choice c;
        c.model = VELK::Fit_model::york;
        QCOMPARE(model_summary_text(fit, c, QString(), QLocale(locale)), want);
    }

    // The window's status bar and panel for York's reference, and for
    // Deming with its lambda.
    void window_texts()
    {
        MyWindow w(500, 500);
        show_and_settle(w);
        put_points(pearson(), true);
        QTRY_COMPARE(w.get_seen_change_count(), change_count);
        choose_model(VELK::Fit_model::york);
        QCOMPARE(w.get_fit_summary()->text(), model_summary_text(VELK::fit_model(VELK::Fit_model::york, pearson()),
                                                                 current_model_choice(), QString()));
        // The comparison above would still hold if the wording itself changed on both sides, so
        // the start is also checked against fixed words.
        QVERIFY(w.get_fit_summary()->text().startsWith(QStringLiteral("York: y = ")));
        // value() gives an empty string for a row that is not there, so a panel text that is too
        // short fails a comparison instead of reading past the end.
        const QStringList rows = w.get_fit_panel()->text().split(QLatin1Char('\n'));
        QCOMPARE(rows.value(0), QStringLiteral("Model: York"));
        QCOMPARE(rows.value(2), QStringLiteral("Slope: -0.480533 ± 0.057985"));
        QCOMPARE(rows.value(3), QStringLiteral("Intercept: 5.47991 ± 0.294971"));
        QCOMPARE(rows.value(4), QStringLiteral("Points used: 10"));
        // Only the label is checked, so a change in how many steps the fit takes does not break
        // the test.
        QVERIFY(rows.value(5).startsWith(QStringLiteral("Iterations: ")));
        QCOMPARE(rows.value(6), QStringLiteral("Points: 10"));
        choose_model(VELK::Fit_model::deming, 2);
        QVERIFY2(w.get_fit_summary()->text().startsWith(QStringLiteral("Deming (λ = 2): y = ")),
                 qPrintable(w.get_fit_summary()->text()));
        QCOMPARE(w.get_fit_panel()->text().section(QLatin1Char('\n'), 0, 0), QStringLiteral("Model: Deming (λ = 2)"));
        QCOMPARE(model_line_legend(current_model_choice()), QStringLiteral("Deming fit (λ = 2)"));
    }

    // A file's rxy column goes with its points into the store's extras,
    // and the window's York fit reads it: the kernel's line with those
    // correlations, not the one with none.
    void york_reads_the_correlations()
    {
        // One correlation for each of the ten points, of both signs and with a 0 among them. The
        // loop below indexes this by point, so the two lengths must stay equal.
        const double r[] = {0.9, -0.8, 0.5, 0, -0.3, 0.7, -0.95, 0.2, 0.6, -0.5};
        std::vector<VELK::Model_point> points = pearson();
        std::string text = "x,y,sx,sy,rxy\n";
        for (std::size_t i = 0; i < points.size(); ++i) {
            VELK::Model_point& p = points[i];
            p.r = r[i];
            QStringList fields;
            // 17 significant digits bring a double back exactly from text, so the parsed points
            // can be held against those in memory to 1e-12.
            for (const double v : {p.x, p.y, p.sx, p.sy, p.r})
                fields << QString::number(v, 'g', 17);
            text += fields.join(QLatin1Char(',')).toStdString() + '\n';
        }
        Point_data data;
        QVERIFY(parse_point_data(text, {}, data).ok());
        QCOMPARE(data.extras.size(), points.size());
        QCOMPARE(data.extras[1].rxy, -0.8);
        // Moves the data into the store, so the checks on its extras have to come before this.
        point_edit::replace_points(std::move(data), point_edit::new_name);
        choose_model(VELK::Fit_model::york);
        // The wanted line comes from the points in memory, the other from the same numbers after
        // their way through text, parser and store.
        const VELK::Model_fit want = VELK::fit_model(VELK::Fit_model::york, points);
        const VELK::Model_fit got = Store_cache::shared().model_fit(current_model_choice());
        QVERIFY(want.ok && got.ok);
        QVERIFY2(std::fabs(got.slope - want.slope) <= 1e-12 * std::fabs(want.slope),
                 qPrintable(QString::number(got.slope - want.slope)));
        // The added 1 keeps the tolerance from shrinking to nothing for an intercept near 0; at 5
        // it is 6e-12.
        QVERIFY(std::fabs(got.intercept - want.intercept) <= 1e-12 * (1 + std::fabs(want.intercept)));
        // Refits with no correlations and asks for a clearly different slope; without this, a York
        // fit that ignored the column could pass on points where it hardly matters.
        for (VELK::Model_point& p : points)
            p.r = 0;
        QVERIFY(std::fabs(VELK::fit_model(VELK::Fit_model::york, points).slope - got.slope) > 1e-3);
    }

    // What the page on choosing a model names in bold, other than its two
    // terms, is a menu, a menu entry or a panel's label of the window, by
    // its exact name: a student looks for those words.
    void help_names_what_the_window_has()
    {
        const QByteArray source = qgetenv("VELK_SOURCE_DIR");
        QVERIFY2(!source.isEmpty(), "VELK_SOURCE_DIR is not set (CTest sets it)");
        QFile page(QString::fromLocal8Bit(source) + QStringLiteral("/help/models.html"));
        QVERIFY(page.open(QIODevice::ReadOnly));
        QTextDocument html;
        const QString text = QString::fromUtf8(page.readAll());
        MyWindow w(500, 500);
        QSet<QString> names;
        // Brings a label to the form the help writes it in: the mnemonic's ampersand goes, then
        // one closing colon, so "S&lope:" becomes "Slope".
        const auto plain = [](QString t) {
            t.remove(QLatin1Char('&'));
            if (t.endsWith(QLatin1Char(':')))
                t.chop(1);
            return t;
        };
        for (const QAction* a : w.findChildren<QAction*>())
            names.insert(plain(a->text()));
        for (const QMenu* m : w.findChildren<QMenu*>())
            names.insert(plain(m->title()));
        for (const QLabel* l : w.get_fit_panel()->findChildren<QLabel*>())
            names.insert(plain(l->text()));
        const QSet<QString> terms{QStringLiteral("orthogonal"), QStringLiteral("outliers")};
        // The lazy match ends at the nearest closing tag, so two bold names in one paragraph stay
        // apart, and the option lets a name run over a line break in the page's source.
        const QRegularExpression bold(QStringLiteral("<b>(.*?)</b>"), QRegularExpression::DotMatchesEverythingOption);
        int named = 0;
        for (QRegularExpressionMatchIterator it = bold.globalMatch(text); it.hasNext();) {
            // Going through a text document resolves entities and inner tags; simplified() then
            // turns a line break within a name into one blank.
            html.setHtml(it.next().captured(1));
            const QString name = html.toPlainText().simplified();
            if (terms.contains(name))
                continue;
            ++named;
            QVERIFY2(names.contains(name),
                     qPrintable(QStringLiteral("the help names '%1', which the window has not").arg(name)));
        }
        // Without a least count, a page in which the pattern found nothing would pass with no name
        // checked.
        QVERIFY(named >= 5);
    }
};

VELK_TEST(Test_fit_model_window)
#include "test_fit_model_window.moc"
