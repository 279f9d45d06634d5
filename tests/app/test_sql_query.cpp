// The sums' query of each engine, word for word, with names that would
// break out of a careless query (quotes, spaces, dots, semicolons, the
// engines' own quote characters), and the names that are refused.
#include "velk_test.h"

#include "app/sql_query.h"

#include <QtTest>

// Checks the SQL text built for a table, an x and a y column and an optional group column, and the
// messages given for names that are refused. Rows of inputs and expected text come from the data
// slots; Qt Test runs the matching test slot once per row. Both tests go through one helper that
// folds success and refusal into a single byte array, so a row needs just one expected value. The
// macro lets the engine type be a column of those rows.
Q_DECLARE_METATYPE(Sql_engine)

namespace {

// text with every ' made a ", for JSON and SQL that read without escapes.
QByteArray q(const char* text)
{
    // The literal is copied first because replace works in place. Backticks and backslashes pass
    // through unchanged, so '' in a literal below stands for a doubled double quote.
    QByteArray b(text);
    return b.replace('\'', '"');
}

// Returns the query, or "error " and the message if the names are refused. The expected queries
// begin with SELECT, so the prefix keeps a refusal from passing as a query.
QByteArray query_of(Sql_engine engine, const QByteArray& table, const QByteArray& x, const QByteArray& y,
                    const QByteArray& group)
{
    std::string query, error;
    if (!sql_query(engine, table.toStdString(), x.toStdString(), y.toStdString(), group.toStdString(), query, error))
        return "error " + QByteArray::fromStdString(error);
    return QByteArray::fromStdString(query);
}

} // namespace

// Qt Test pairs a slot with its rows by name, the test's name plus _data, so the two must be
// renamed together.
class Test_sql_query : public QObject {
    Q_OBJECT

private slots:
    void engine_names()
    {
        // Names match in exact lower case: "PostgreSQL" and the empty name give an empty optional.
        // Comparing optionals means a failed lookup is reported without being dereferenced.
        QCOMPARE(sql_engine("postgresql"), std::optional(Sql_engine::postgresql));
        QCOMPARE(sql_engine("duckdb"), std::optional(Sql_engine::duckdb));
        QCOMPARE(sql_engine("spark"), std::optional(Sql_engine::spark));
        QCOMPARE(sql_engine("bigquery"), std::optional(Sql_engine::bigquery));
        QCOMPARE(sql_engine("PostgreSQL"), std::optional<Sql_engine>());
        QCOMPARE(sql_engine(""), std::optional<Sql_engine>());
    }

    void queries_data()
    {
        // The column names and types here must match the QFETCH lines of queries(), and each row
        // streams its values in this order.
        QTest::addColumn<Sql_engine>("engine");
        QTest::addColumn<QByteArray>("table");
        QTest::addColumn<QByteArray>("x");
        QTest::addColumn<QByteArray>("y");
        QTest::addColumn<QByteArray>("group");
        QTest::addColumn<QByteArray>("query");
        // The regr_ functions take the dependent variable first, so y's column b stands before x's
        // column a, and regr_avgx is the mean of a.
        const QByteArray regr = q("regr_count('b', 'a') AS n, regr_avgx('b', 'a') AS avgx, ")
                                + q("regr_avgy('b', 'a') AS avgy, regr_sxx('b', 'a') AS sxx, ")
                                + q("regr_sxy('b', 'a') AS sxy, regr_syy('b', 'a') AS syy");
        // An empty group leaves out the leading column, GROUP BY and ORDER BY together.
        QTest::newRow("postgresql") << Sql_engine::postgresql << QByteArray("t") << QByteArray("a") << QByteArray("b")
                                    << QByteArray() << "SELECT " + regr + q(" FROM 't'");
        // The dot splits the table name and each part is quoted by itself: s.t becomes "s"."t".
        // ORDER BY 1 sorts by the group, the first output column.
        QTest::newRow("duckdb, schema.table, grouped")
            << Sql_engine::duckdb << QByteArray("s.t") << QByteArray("a") << QByteArray("b") << QByteArray("g")
            << q("SELECT 'g', ") + regr + q(" FROM 's'.'t' GROUP BY 'g' ORDER BY 1");
        QTest::newRow("spark") << Sql_engine::spark << QByteArray("db.t") << QByteArray("a") << QByteArray("b")
                               << QByteArray("g")
                               << (q("SELECT `g`, regr_count(`b`, `a`) AS n, regr_avgx(`b`, `a`) AS avgx, ")
                                   + q("regr_avgy(`b`, `a`) AS avgy, regr_sxx(`b`, `a`) AS sxx, ")
                                   + q("regr_sxy(`b`, `a`) AS sxy, regr_syy(`b`, `a`) AS syy ")
                                   + q("FROM `db`.`t` GROUP BY `g` ORDER BY 1"));
        // The sums are rebuilt from population variances times the number of complete pairs: for a
        // = 1 and 3 with both b present, VAR_POP is 1 and the count 2, so sxx is 2. Each IF drops
        // a value whose partner is null, so averages and variances cover the same rows as the
        // count.
        QTest::newRow("bigquery")
            << Sql_engine::bigquery << QByteArray("my-project.d.t") << QByteArray("a") << QByteArray("b")
            << QByteArray()
            << QByteArray("SELECT COUNTIF(`a` IS NOT NULL AND `b` IS NOT NULL) AS n, "
                          "AVG(IF(`b` IS NULL, NULL, `a`)) AS avgx, AVG(IF(`a` IS NULL, NULL, `b`)) AS avgy, "
                          "VAR_POP(IF(`b` IS NULL, NULL, `a`)) * COUNTIF(`a` IS NOT NULL AND `b` IS NOT NULL) AS sxx, "
                          "COVAR_POP(`a`, `b`) * COUNTIF(`a` IS NOT NULL AND `b` IS NOT NULL) AS sxy, "
                          "VAR_POP(IF(`a` IS NULL, NULL, `b`)) * COUNTIF(`a` IS NOT NULL AND `b` IS NOT NULL) AS syy "
                          "FROM `my-project`.`d`.`t`");
        // Names that end the quote, the statement or the name in a pasted query.
        const QByteArray odd_x = q("x'); DROP TABLE t; --");
        // Between them the two names hold both quote characters: each engine must double its own
        // and leave the other as it is.
        const QByteArray odd_y = "y `b` ;";
        // A quoted table part keeps its dot, and its doubled quotes are read as one, then doubled
        // again on output. The group is a column name, so its dot splits nothing.
        QTest::newRow("postgresql, awkward names")
            << Sql_engine::postgresql << (q("'my.schema'.'the ''t'';x'")) << odd_x << odd_y
            << QByteArray("Grp \"1\".`a`")
            << (q("SELECT 'Grp ''1''.`a`', regr_count('y `b` ;', 'x''); DROP TABLE t; --') AS n, ")
                + q("regr_avgx('y `b` ;', 'x''); DROP TABLE t; --') AS avgx, ")
                + q("regr_avgy('y `b` ;', 'x''); DROP TABLE t; --') AS avgy, ")
                + q("regr_sxx('y `b` ;', 'x''); DROP TABLE t; --') AS sxx, ")
                + q("regr_sxy('y `b` ;', 'x''); DROP TABLE t; --') AS sxy, ")
                + q("regr_syy('y `b` ;', 'x''); DROP TABLE t; --') AS syy ")
                + q("FROM 'my.schema'.'the ''t'';x' GROUP BY 'Grp ''1''.`a`' ORDER BY 1"));
        QTest::newRow("spark, awkward names")
            << Sql_engine::spark << QByteArray("`my.db`.`t``1`") << odd_x << odd_y << QByteArray()
            << (q("SELECT regr_count(`y ``b`` ;`, `x'); DROP TABLE t; --`) AS n, ")
                + q("regr_avgx(`y ``b`` ;`, `x'); DROP TABLE t; --`) AS avgx, ")
                + q("regr_avgy(`y ``b`` ;`, `x'); DROP TABLE t; --`) AS avgy, ")
                + q("regr_sxx(`y ``b`` ;`, `x'); DROP TABLE t; --`) AS sxx, ")
                + q("regr_sxy(`y ``b`` ;`, `x'); DROP TABLE t; --`) AS sxy, ")
                + q("regr_syy(`y ``b`` ;`, `x'); DROP TABLE t; --`) AS syy ") + q("FROM `my.db`.`t``1`"));
        QTest::newRow("bigquery, awkward names")
            << Sql_engine::bigquery << (q("p.d.'a\\b`c'")) << QByteArray("x`\\") << QByteArray("y.z")
            << QByteArray("g;")
            << (q("SELECT `g;`, COUNTIF(`x\\`\\\\` IS NOT NULL AND `y.z` IS NOT NULL) AS n, ")
                + q("AVG(IF(`y.z` IS NULL, NULL, `x\\`\\\\`)) AS avgx, ")
                + q("AVG(IF(`x\\`\\\\` IS NULL, NULL, `y.z`)) AS avgy, ")
                + q("VAR_POP(IF(`y.z` IS NULL, NULL, `x\\`\\\\`)) * COUNTIF(`x\\`\\\\` IS NOT NULL AND `y.z` IS NOT "
                    "NULL) AS sxx, ")
                + q("COVAR_POP(`x\\`\\\\`, `y.z`) * COUNTIF(`x\\`\\\\` IS NOT NULL AND `y.z` IS NOT NULL) AS sxy, ")
                + q("VAR_POP(IF(`x\\`\\\\` IS NULL, NULL, `y.z`)) * COUNTIF(`x\\`\\\\` IS NOT NULL AND `y.z` IS NOT "
                    "NULL) AS syy ")
                + q("FROM `p`.`d`.`a\\\\b\\`c` GROUP BY `g;` ORDER BY 1"));
    }
    void queries()
    {
        QFETCH(Sql_engine, engine);
        QFETCH(QByteArray, table);
        QFETCH(QByteArray, x);
        QFETCH(QByteArray, y);
        QFETCH(QByteArray, group);
        QFETCH(QByteArray, query);
        QCOMPARE(query_of(engine, table, x, y, group), query);
    }

    void refuses_data()
    {
        // There is no engine column, because each row must give the same message for all four
        // engines.
        QTest::addColumn<QByteArray>("table");
        QTest::addColumn<QByteArray>("x");
        QTest::addColumn<QByteArray>("group");
        QTest::addColumn<QByteArray>("error");
        QTest::newRow("no table") << QByteArray() << QByteArray("a") << QByteArray()
                                  << QByteArray("error the table name '' is empty");
        QTest::newRow("empty part") << QByteArray("s..t") << QByteArray("a") << QByteArray()
                                    << QByteArray("error the table name 's..t' has an empty part");
        QTest::newRow("trailing dot") << QByteArray("s.") << QByteArray("a") << QByteArray()
                                      << QByteArray("error the table name 's.' has an empty part");
        // Quoting does not make an empty part acceptable.
        QTest::newRow("empty quoted part") << QByteArray("s.\"\"") << QByteArray("a") << QByteArray()
                                           << QByteArray("error the table name 's.\"\"' has an empty part");
        // The dot falls inside the open quote, so the complaint is about the quote and not about a
        // part.
        QTest::newRow("quote open") << QByteArray("\"s.t") << QByteArray("a") << QByteArray()
                                    << QByteArray("error the table name '\"s.t' has a quote that does not close");
        QTest::newRow("text after quote") << QByteArray("\"s\"t") << QByteArray("a") << QByteArray()
                                          << QByteArray("error the table name '\"s\"t' has text after a closing quote");
        // Unlike the other table messages, this one leaves out the name, so the control character
        // is not repeated in it.
        QTest::newRow("control in table") << QByteArray("t\n") << QByteArray("a") << QByteArray()
                                          << QByteArray("error the table name has a control character");
        QTest::newRow("no x") << QByteArray("t") << QByteArray() << QByteArray()
                              << QByteArray("error the x column's name is empty");
        QTest::newRow("control in x") << QByteArray("t") << QByteArray("a\x01") << QByteArray()
                                      << QByteArray("error the x column's name has a control character");
        QTest::newRow("control in group") << QByteArray("t") << QByteArray("a") << QByteArray("g\r")
                                          << QByteArray("error the group column's name has a control character");
    }
    void refuses()
    {
        QFETCH(QByteArray, table);
        QFETCH(QByteArray, x);
        QFETCH(QByteArray, group);
        QFETCH(QByteArray, error);
        // QCOMPARE returns from the slot at the first mismatch, so later engines are not tried for
        // that row.
        for (const Sql_engine engine :
             {Sql_engine::postgresql, Sql_engine::duckdb, Sql_engine::spark, Sql_engine::bigquery})
            QCOMPARE(query_of(engine, table, x, "b", group), error);
        // The rows hold y fixed at "b", so an empty y is checked here, again with each row.
        QCOMPARE(query_of(Sql_engine::postgresql, "t", "a", "", ""), QByteArray("error the y column's name is empty"));
    }
};

// Q_OBJECT in a .cpp file needs its moc output included after the class; the slots are found
// through it.
VELK_TEST(Test_sql_query)
#include "test_sql_query.moc"
