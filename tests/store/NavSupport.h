#pragma once

#include <QModelIndex>
#include <QString>
#include <QStringList>

#include <sqlite3.h>

class QAbstractItemModel;
class TcxDBTreeList;

// The statements the library runs on one connection, in order, while the object lives.
class StatementTrace
{
public:
    explicit StatementTrace(sqlite3 *db);
    ~StatementTrace();

    QStringList statements;

private:
    static int callback(unsigned type, void *context, void *statement, void *text);
    sqlite3 *m_db;
};

// Every node of a tree as "key@parentKey" ("key@" at the top), depth first, so a node shown twice or
// not at all shows up in the list.
QStringList TreeShape(const TcxDBTreeList *tree);
// The index of the node with `key` in the tree's first shown column, or in `column`.
QModelIndex NodeIndex(const TcxDBTreeList *tree, const QString &key, int column = -1);
