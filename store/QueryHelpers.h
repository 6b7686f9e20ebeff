#pragma once

#include <QString>
#include <QVariant>

#include <initializer_list>
#include <utility>

class TUniQuery;

// Holds a query's bound views still for its lifetime, and lets them go again however the scope ends.
class QueryControlsHeld
{
public:
    explicit QueryControlsHeld(TUniQuery *query);
    ~QueryControlsHeld();

    QueryControlsHeld(const QueryControlsHeld &) = delete;
    QueryControlsHeld &operator=(const QueryControlsHeld &) = delete;

private:
    TUniQuery *m_query;
};

// The query reopened on a new SQL text. A pending edit or insert is posted first; when that fails, the
// error reaches the caller and the query keeps its rows and the change. Bound views hold still meanwhile and
// are always let go again: when the new text fails, the query stays closed, the views show no rows and the
// error reaches the caller.
void ReOpenQuery(TUniQuery *query, const QString &sql);

// When the query holds a record and the user confirms "是否确认要删除当前记录?", deletes the current one.
void DeleteCurRecord(TUniQuery *query);

// Posts a pending edit or insert; does nothing while the dataset only browses or is closed.
void PostDataSet(TUniQuery *dataSet);

// Writes `values`, by field name, into a new row (append) or the current one, and posts it. A post that
// fails is cancelled, so no half-written row stays behind, and its error reaches the caller.
enum class RowWrite { Append, Edit };
void WriteRow(TUniQuery *query, RowWrite how, std::initializer_list<std::pair<QString, QVariant>> values);
