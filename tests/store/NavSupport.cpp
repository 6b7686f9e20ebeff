#include "NavSupport.h"

#include "components/db/DBTreeModel.h"
#include "components/widgets/TcxDBTreeList.h"

StatementTrace::StatementTrace(sqlite3 *db)
    : m_db(db)
{
    sqlite3_trace_v2(m_db, SQLITE_TRACE_STMT, &StatementTrace::callback, this);
}

StatementTrace::~StatementTrace()
{
    sqlite3_trace_v2(m_db, 0, nullptr, nullptr);
}

int StatementTrace::callback(unsigned type, void *context, void *, void *text)
{
    if (type == SQLITE_TRACE_STMT && text) {
        const QString sql = QString::fromUtf8(static_cast<const char *>(text));
        // Statements run inside triggers come as comments; only the program's own are of interest.
        if (!sql.startsWith(QLatin1String("--")))
            static_cast<StatementTrace *>(context)->statements.append(sql);
    }
    return 0;
}

namespace {

void collect(const DBTreeModel *model, const QModelIndex &parent, QStringList &shape)
{
    for (int r = 0; r < model->rowCount(parent); ++r) {
        const QModelIndex index = model->index(r, 0, parent);
        shape.append(model->keyOfRow(model->rowOfIndex(index)) + QLatin1Char('@')
                     + model->keyOfRow(model->rowOfIndex(parent)));
        collect(model, index, shape);
    }
}

} // namespace

QStringList TreeShape(const TcxDBTreeList *tree)
{
    QStringList shape;
    collect(tree->treeModel(), QModelIndex(), shape);
    return shape;
}

QModelIndex NodeIndex(const TcxDBTreeList *tree, const QString &key, int column)
{
    const DBTreeModel *model = tree->treeModel();
    return model->indexOfRow(model->rowOfKey(key), column >= 0 ? column : tree->FirstVisibleColumn());
}
