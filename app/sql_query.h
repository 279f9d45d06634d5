#pragma once
// The SQL query that gives the sums of a fit where the points live in a
// database: one row count,avgx,avgy,sxx,sxy,syy (the group's value first and
// one row a group with a group column), which read_moments reads. No Qt.
#include <optional>
#include <string>
#include <string_view>

enum class Sql_engine { postgresql, duckdb, spark, bigquery };

// The engines' names as --print-sql takes them, for messages.
inline constexpr const char* sql_engine_names = "postgresql, duckdb, spark, bigquery";

// The engine of that name (one of sql_engine_names), or none.
std::optional<Sql_engine> sql_engine(std::string_view name);

// The query over table's columns x and y, grouped by the column group_by
// unless it is empty, on one line without a closing semicolon. Only rows
// where both x and y have a value count, as the regr_* aggregates count them.
//
// Names are taken as they are written, case included, and quoted for the
// engine, never pasted in: "..." with an inner " doubled for PostgreSQL and
// DuckDB, `...` with an inner ` doubled for Spark and escaped by a backslash
// for BigQuery. A table name is split into its parts (schema.table,
// project.dataset.table) at dots, except in a part written in double quotes
// or backticks (an inner quote doubled), whose dots belong to it; the column
// names are whole names, dots included.
//
// False with error, naming what is wrong, for an empty name or part, a
// quote that does not close, or a control character in a name.
bool sql_query(Sql_engine engine, std::string_view table, std::string_view x, std::string_view y,
               std::string_view group_by, std::string& query, std::string& error);
