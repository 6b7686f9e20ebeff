#include "components/db/TUniQuery.h"

#include "components/db/EDatabaseError.h"
#include "components/db/SqliteStatement.h"
#include "components/db/TUniConnection.h"

#include <QDate>
#include <QDateTime>
#include <QStringDecoder>

#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace {

QString quotedIdentifier(const QString &name)
{
    QString quoted = name;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

bool isNumber(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Bool:
        return true;
    default:
        return false;
    }
}

bool valuesMatch(const QVariant &cell, const QVariant &value, LocateOptions options)
{
    if (cell.isNull() || value.isNull())
        return cell.isNull() && value.isNull();
    if (isNumber(cell) && isNumber(value))
        return cell.toDouble() == value.toDouble();
    const QString a = cell.toString();
    const QString b = value.toString();
    const Qt::CaseSensitivity cs = options.testFlag(LocateOption::CaseInsensitive) ? Qt::CaseInsensitive
                                                                                     : Qt::CaseSensitive;
    if (options.testFlag(LocateOption::PartialKey))
        return a.startsWith(b, cs);
    return a.compare(b, cs) == 0;
}

// The rows of a statement. Each text is decoded into a scratch buffer and then takes exactly the memory it
// needs (decoding straight into a string leaves room for the worst case, half again as much for Chinese
// text), and a text equal to the one above it in its column shares that one's storage: an item list
// repeats its node and often its date in every row.
std::vector<std::unique_ptr<QVariant[]>> readRows(sqlite3_stmt *statement, int columns)
{
    std::vector<std::unique_ptr<QVariant[]>> rows;
    QStringDecoder decoder(QStringDecoder::Utf8,
                           QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    std::vector<QChar> scratch;
    auto lastText = std::vector<std::string>(size_t(columns));
    auto lastValue = std::vector<QVariant>(size_t(columns));
    int rc;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
        auto row = std::make_unique<QVariant[]>(size_t(columns));
        for (int c = 0; c < columns; ++c) {
            switch (sqlite3_column_type(statement, c)) {
            case SQLITE_INTEGER:
                row[size_t(c)] = QVariant(qlonglong(sqlite3_column_int64(statement, c)));
                break;
            case SQLITE_FLOAT:
                row[size_t(c)] = QVariant(sqlite3_column_double(statement, c));
                break;
            case SQLITE_TEXT: {
                const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(statement, c));
                const int length = sqlite3_column_bytes(statement, c);
                std::string &last = lastText[size_t(c)];
                if (lastValue[size_t(c)].isValid() && last.size() == size_t(length)
                    && std::memcmp(last.data(), text, size_t(length)) == 0) {
                    row[size_t(c)] = lastValue[size_t(c)];
                    break;
                }
                const size_t room = size_t(decoder.requiredSpace(length));
                if (scratch.size() < room)
                    scratch.resize(room);
                const QChar *end = decoder.appendToBuffer(scratch.data(), QByteArrayView(text, length));
                row[size_t(c)] = QVariant(QString(scratch.data(), end - scratch.data()));
                last.assign(text, size_t(length));
                lastValue[size_t(c)] = row[size_t(c)];
                break;
            }
            case SQLITE_BLOB: {
                const auto *bytes = static_cast<const char *>(sqlite3_column_blob(statement, c));
                row[size_t(c)] = QVariant(QByteArray(bytes, sqlite3_column_bytes(statement, c)));
                break;
            }
            default:
                break;
            }
        }
        rows.push_back(std::move(row));
    }
    if (rc != SQLITE_DONE)
        throw SqliteStatement::failure(sqlite3_db_handle(statement));
    return rows;
}

QString closedMessage()
{
    return QStringLiteral("数据集未打开，无法执行此操作。");
}

} // namespace

TUniQuery::TUniQuery(QObject *parent)
    : QObject(parent)
{
}

TUniQuery::~TUniQuery()
{
    if (m_connection)
        m_connection->unregisterQuery(this);
}

void TUniQuery::setConnection(TUniConnection *connection)
{
    if (connection == m_connection)
        return;
    Close();
    if (m_connection)
        m_connection->unregisterQuery(this);
    m_connection = connection;
    if (m_connection)
        m_connection->registerQuery(this);
}

void TUniQuery::setSQL(const QString &sql)
{
    Close();
    m_sql = sql;
}

bool TUniQuery::viewsHeld()
{
    if (m_disableCount == 0)
        return false;
    m_viewsBehind = true;
    return true;
}

void TUniQuery::Open()
{
    if (Active())
        return;
    if (!m_connection)
        throw EDatabaseError(QStringLiteral("查询没有连接到数据库。"));
    sqlite3 *db = m_connection->handle();

    SqliteStatement statement(db, m_sql);
    const int columns = statement.columnCount();
    if (columns == 0)
        throw EDatabaseError(QStringLiteral("该语句不返回数据，不能作为查询打开。"));

    QList<FieldDef> fields;
    QHash<QString, int> index;
    for (int c = 0; c < columns; ++c) {
        FieldDef def;
        def.name = statement.columnName(c);
        def.declType = statement.columnDeclType(c);
        def.table = statement.columnTableName(c);
        def.origin = statement.columnOriginName(c);
        fields.append(def);
        // With two fields of one name, the first is the one found by name.
        index.insert(def.name.toLower(), index.value(def.name.toLower(), c));
    }

    std::vector<Row> rows = readRows(statement.handle(), columns);
    const bool held = viewsHeld();
    if (!held)
        emit aboutToReset();
    m_fields = fields;
    m_fieldIndex = index;
    m_rows = std::move(rows);
    m_rowCount = int(m_rows.size());
    m_current = m_rowCount > 0 ? 0 : -1;
    m_bof = true;
    m_eof = m_rowCount == 0;
    m_state = DataSetState::Browse;
    m_originalRow.clear();
    m_modified.clear();
    resolveKeys();
    if (!held) {
        emit dataReset();
        emit stateChanged(m_state);
        emit currentRowChanged(m_current);
    }
}

void TUniQuery::Close()
{
    if (!Active())
        return;
    const bool held = viewsHeld();
    if (!held)
        emit aboutToReset();
    m_rows.clear();
    m_rows.shrink_to_fit();
    m_rowCount = 0;
    m_current = -1;
    m_bof = m_eof = true;
    m_originalRow.clear();
    m_modified.clear();
    m_state = DataSetState::Inactive;
    if (!held) {
        emit dataReset();
        emit stateChanged(m_state);
        emit currentRowChanged(m_current);
    }
}

int TUniQuery::ExecSQL()
{
    if (!m_connection)
        throw EDatabaseError(QStringLiteral("查询没有连接到数据库。"));
    return m_connection->ExecSQL(m_sql);
}

void TUniQuery::resolveKeys()
{
    // Posts go to one table: the one the first plain column comes from.
    m_updatingTable.clear();
    for (const FieldDef &def : std::as_const(m_fields)) {
        if (!def.table.isEmpty() && !def.origin.isEmpty()) {
            m_updatingTable = def.table;
            break;
        }
    }
    for (FieldDef &def : m_fields)
        def.updatable = !m_updatingTable.isEmpty() && !def.origin.isEmpty()
                        && def.table.compare(m_updatingTable, Qt::CaseInsensitive) == 0;

    m_keyFields.clear();
    m_keyColumns.clear();
    m_keyProblem.clear();
    if (m_updatingTable.isEmpty()) {
        m_keyProblem = QStringLiteral("查询结果不来自任何表，不能修改。");
        return;
    }

    // Primary key columns in key order. Not finding them only stops changes, not reading.
    QList<QPair<int, QString>> keyColumns;
    try {
        SqliteStatement info(m_connection->handle(),
                             QStringLiteral("PRAGMA table_info(%1)").arg(quotedIdentifier(m_updatingTable)));
        while (info.step()) {
            const int position = info.value(5).toInt();
            if (position > 0)
                keyColumns.append({position, info.value(1).toString()});
        }
    } catch (const EDatabaseError &e) {
        m_keyProblem = messageOf(e);
        return;
    }
    std::sort(keyColumns.begin(), keyColumns.end());
    if (keyColumns.isEmpty()) {
        m_keyProblem = QStringLiteral("表“%1”没有主键，不能修改。").arg(m_updatingTable);
        return;
    }
    for (const auto &[position, column] : std::as_const(keyColumns)) {
        Q_UNUSED(position);
        int found = -1;
        for (int c = 0; c < m_fields.size(); ++c) {
            if (m_fields[c].updatable && m_fields[c].origin.compare(column, Qt::CaseInsensitive) == 0) {
                found = c;
                break;
            }
        }
        if (found < 0) {
            m_keyProblem = QStringLiteral("查询结果不含表“%1”的主键“%2”，不能修改。").arg(m_updatingTable, column);
            m_keyFields.clear();
            m_keyColumns.clear();
            return;
        }
        m_keyFields.append(found);
        m_keyColumns.append(m_fields[found].origin);
    }
}

void TUniQuery::requireKeys() const
{
    if (!m_keyProblem.isEmpty())
        throw EDatabaseError(m_keyProblem);
}

void TUniQuery::checkActive() const
{
    if (!Active())
        throw EDatabaseError(closedMessage());
}

void TUniQuery::checkBrowseMode()
{
    checkActive();
    if (m_state == DataSetState::Edit || m_state == DataSetState::Insert)
        Post();
}

void TUniQuery::checkEditing() const
{
    if (m_state != DataSetState::Edit && m_state != DataSetState::Insert)
        throw EDatabaseError(QStringLiteral("数据集不在编辑或插入状态。"));
}

void TUniQuery::setState(DataSetState state)
{
    if (m_state == state)
        return;
    m_state = state;
    if (!viewsHeld())
        emit stateChanged(m_state);
}

void TUniQuery::moveTo(int row)
{
    if (row == m_current)
        return;
    m_current = row;
    if (!viewsHeld())
        emit currentRowChanged(m_current);
}

void TUniQuery::setRecNo(int recNo)
{
    checkBrowseMode();
    if (m_rowCount == 0)
        return;
    m_bof = m_eof = false;
    moveTo(std::clamp(recNo, 1, m_rowCount) - 1);
}

void TUniQuery::First()
{
    checkBrowseMode();
    m_bof = true;
    m_eof = m_rowCount == 0;
    moveTo(m_rowCount > 0 ? 0 : -1);
}

void TUniQuery::Last()
{
    checkBrowseMode();
    m_eof = true;
    m_bof = m_rowCount == 0;
    moveTo(m_rowCount - 1);
}

void TUniQuery::Next()
{
    checkBrowseMode();
    if (m_current + 1 < m_rowCount) {
        m_bof = m_eof = false;
        moveTo(m_current + 1);
    } else {
        m_eof = true;
    }
}

void TUniQuery::Prior()
{
    checkBrowseMode();
    if (m_current > 0) {
        m_bof = m_eof = false;
        moveTo(m_current - 1);
    } else {
        m_bof = true;
    }
}

QStringList TUniQuery::FieldNames() const
{
    QStringList names;
    for (const FieldDef &def : m_fields)
        names.append(def.name);
    return names;
}

int TUniQuery::FieldIndex(const QString &name) const
{
    return m_fieldIndex.value(name.toLower(), -1);
}

Field TUniQuery::FieldByName(const QString &name)
{
    const int index = FieldIndex(name);
    if (index < 0)
        throw EDatabaseError(QStringLiteral("找不到字段“%1”。").arg(name));
    return Field(this, index);
}

Field TUniQuery::Fields(int index)
{
    if (index < 0 || index >= m_fields.size())
        throw EDatabaseError(QStringLiteral("字段序号 %1 超出范围。").arg(index));
    return Field(this, index);
}

bool TUniQuery::FieldUpdatable(int index) const
{
    return index >= 0 && index < m_fields.size() && m_fields[index].updatable;
}

bool TUniQuery::Locate(const QString &fieldName, const QVariant &value, LocateOptions options)
{
    checkBrowseMode();
    const int column = FieldByName(fieldName).Index();
    for (int row = 0; row < m_rowCount; ++row) {
        if (valuesMatch(cell(row, column), value, options)) {
            m_bof = m_eof = false;
            moveTo(row);
            return true;
        }
    }
    return false;
}

void TUniQuery::Append()
{
    checkBrowseMode();
    const int row = m_rowCount;
    const bool held = viewsHeld();
    if (!held)
        emit rowAboutToBeInserted(row);
    m_rows.push_back(std::make_unique<QVariant[]>(size_t(m_fields.size())));
    ++m_rowCount;
    if (!held)
        emit rowInserted(row);
    m_currentBeforeInsert = m_current;
    m_originalRow.clear();
    m_modified.clear();
    m_bof = m_eof = false;
    moveTo(row);
    setState(DataSetState::Insert);

    const bool hookAlive = m_onNewRecord && (!m_hookHasContext || m_hookContext);
    if (hookAlive) {
        try {
            m_onNewRecord(*this);
        } catch (...) {
            Cancel();
            throw;
        }
    }
}

void TUniQuery::Edit()
{
    checkActive();
    if (m_state == DataSetState::Edit || m_state == DataSetState::Insert)
        return;
    if (m_current < 0)
        throw EDatabaseError(QStringLiteral("数据集为空，无法执行此操作。"));
    const QVariant *first = m_rows[size_t(m_current)].get();
    m_originalRow.assign(first, first + m_fields.size());
    m_modified.clear();
    setState(DataSetState::Edit);
}

QVariant TUniQuery::normalized(int column, const QVariant &value) const
{
    // Roughly the column affinity the table applies, so the row shows what will be stored.
    if (value.isNull())
        return QVariant();
    switch (value.typeId()) {
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QDateTime:
        return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    case QMetaType::Bool:
        return QVariant(qlonglong(value.toBool() ? 1 : 0));
    case QMetaType::QByteArray:
        return value;
    default:
        break;
    }
    const QString type = m_fields[column].declType.toUpper();
    if (type.contains(QLatin1String("INT"))) {
        bool ok = false;
        const qlonglong number = value.toString().trimmed().toLongLong(&ok);
        if (ok)
            return QVariant(number);
        if (value.typeId() == QMetaType::Double && value.toDouble() == double(qlonglong(value.toDouble())))
            return QVariant(qlonglong(value.toDouble()));
        return value;
    }
    if (type.contains(QLatin1String("CHAR")) || type.contains(QLatin1String("CLOB"))
        || type.contains(QLatin1String("TEXT"))) {
        return isNumber(value) ? QVariant(value.toString()) : value;
    }
    if (isNumber(value) && value.typeId() != QMetaType::Double && value.typeId() != QMetaType::Float)
        return QVariant(value.toLongLong());
    return value;
}

void TUniQuery::setFieldValue(int column, const QVariant &value)
{
    checkActive();
    checkEditing();
    if (column < 0 || column >= m_fields.size())
        throw EDatabaseError(QStringLiteral("字段序号 %1 超出范围。").arg(column));
    if (!m_fields[column].updatable)
        throw EDatabaseError(QStringLiteral("字段“%1”不能修改。").arg(m_fields[column].name));
    cellRef(m_current, column) = normalized(column, value);
    if (!m_modified.contains(column))
        m_modified.append(column);
    if (!viewsHeld())
        emit rowChanged(m_current);
}

QVariant TUniQuery::fieldValue(int column) const
{
    return cell(m_current, column);
}

QVariant TUniQuery::cell(int row, int column) const
{
    if (row < 0 || row >= m_rowCount || column < 0 || column >= m_fields.size())
        return QVariant();
    return m_rows[size_t(row)][size_t(column)];
}

void TUniQuery::Post()
{
    checkActive();
    checkEditing();
    emit updateRecord();
    checkEditing();
    if (m_state == DataSetState::Insert)
        postInsert();
    else
        postEdit();
    m_originalRow.clear();
    m_modified.clear();
    setState(DataSetState::Browse);
    if (!viewsHeld())
        emit rowChanged(m_current);
}

void TUniQuery::postInsert()
{
    requireKeys();
    // Only the fields given a value are named, so the table's defaults fill the others.
    QStringList columns;
    QList<int> sources;
    for (int column : std::as_const(m_modified)) {
        const QString origin = m_fields[column].origin;
        const qsizetype existing = columns.indexOf(origin);
        if (existing >= 0) {
            sources[existing] = column;
        } else {
            columns.append(origin);
            sources.append(column);
        }
    }
    QString sql;
    if (columns.isEmpty()) {
        sql = QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(quotedIdentifier(m_updatingTable));
    } else {
        QStringList names;
        QStringList marks;
        for (const QString &column : std::as_const(columns)) {
            names.append(quotedIdentifier(column));
            marks.append(QStringLiteral("?"));
        }
        sql = QStringLiteral("INSERT INTO %1(%2) VALUES(%3)")
                  .arg(quotedIdentifier(m_updatingTable), names.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
    }
    sqlite3 *db = m_connection->handle();
    SqliteStatement statement(db, sql);
    for (int i = 0; i < sources.size(); ++i)
        statement.bind(i + 1, cell(m_current, sources[i]));
    statement.step();
    refreshRowByRowId(sqlite3_last_insert_rowid(db));
}

void TUniQuery::refreshRowByRowId(qint64 rowId)
{
    // The stored row, with the defaults the table filled in.
    QStringList names;
    QList<int> targets;
    for (int c = 0; c < m_fields.size(); ++c) {
        if (m_fields[c].updatable) {
            names.append(quotedIdentifier(m_fields[c].origin));
            targets.append(c);
        }
    }
    if (names.isEmpty())
        return;
    SqliteStatement statement(m_connection->handle(), QStringLiteral("SELECT %1 FROM %2 WHERE rowid = ?")
                                                          .arg(names.join(QLatin1Char(',')),
                                                               quotedIdentifier(m_updatingTable)));
    statement.bind(1, QVariant(qlonglong(rowId)));
    if (!statement.step())
        return;
    for (int i = 0; i < targets.size(); ++i)
        cellRef(m_current, targets[i]) = statement.value(i);
}

void TUniQuery::postEdit()
{
    QStringList assignments;
    QList<int> sources;
    for (int column : std::as_const(m_modified)) {
        if (m_originalRow[size_t(column)] == cell(m_current, column)
            && m_originalRow[size_t(column)].typeId() == cell(m_current, column).typeId())
            continue;
        const QString assignment = quotedIdentifier(m_fields[column].origin) + QStringLiteral("=?");
        if (!assignments.contains(assignment)) {
            assignments.append(assignment);
            sources.append(column);
        } else {
            sources[assignments.indexOf(assignment)] = column;
        }
    }
    if (assignments.isEmpty())
        return;
    requireKeys();
    QStringList conditions;
    for (const QString &key : std::as_const(m_keyColumns))
        conditions.append(quotedIdentifier(key) + QStringLiteral("=?"));
    const QString sql = QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                            .arg(quotedIdentifier(m_updatingTable), assignments.join(QLatin1Char(',')),
                                 conditions.join(QStringLiteral(" AND ")));
    sqlite3 *db = m_connection->handle();
    SqliteStatement statement(db, sql);
    int parameter = 1;
    for (int column : std::as_const(sources))
        statement.bind(parameter++, cell(m_current, column));
    for (int keyField : std::as_const(m_keyFields))
        statement.bind(parameter++, m_originalRow[size_t(keyField)]);
    statement.step();
    if (sqlite3_changes(db) == 0)
        throw EDatabaseError(QStringLiteral("要保存的记录已不在数据库中，修改未能保存。"));
}

void TUniQuery::Cancel()
{
    if (m_state == DataSetState::Insert) {
        const int row = m_current;
        const bool held = viewsHeld();
        if (!held)
            emit rowAboutToBeRemoved(row);
        removeRow(row);
        m_current = -2; // forces the move below to report the row
        if (!held)
            emit rowRemoved(row);
        m_modified.clear();
        setState(DataSetState::Browse);
        const int back = m_currentBeforeInsert >= 0 && m_currentBeforeInsert < m_rowCount ? m_currentBeforeInsert
                                                                                         : m_rowCount - 1;
        m_eof = m_rowCount == 0;
        m_bof = m_rowCount == 0;
        moveTo(back);
    } else if (m_state == DataSetState::Edit) {
        std::copy(m_originalRow.begin(), m_originalRow.end(), m_rows[size_t(m_current)].get());
        m_originalRow.clear();
        m_modified.clear();
        setState(DataSetState::Browse);
        if (!viewsHeld())
            emit rowChanged(m_current);
    }
}

void TUniQuery::Delete()
{
    checkActive();
    if (m_state == DataSetState::Insert) {
        Cancel();
        return;
    }
    if (m_state == DataSetState::Edit)
        Cancel();
    if (m_current < 0)
        throw EDatabaseError(QStringLiteral("数据集为空，无法执行此操作。"));
    requireKeys();

    QStringList conditions;
    for (const QString &key : std::as_const(m_keyColumns))
        conditions.append(quotedIdentifier(key) + QStringLiteral("=?"));
    SqliteStatement statement(m_connection->handle(), QStringLiteral("DELETE FROM %1 WHERE %2")
                                                          .arg(quotedIdentifier(m_updatingTable),
                                                               conditions.join(QStringLiteral(" AND "))));
    int parameter = 1;
    for (int keyField : std::as_const(m_keyFields))
        statement.bind(parameter++, cell(m_current, keyField));
    statement.step();

    // The row that followed takes the deleted one's place; after the last row, the one before it.
    const int row = m_current;
    const bool held = viewsHeld();
    if (!held)
        emit rowAboutToBeRemoved(row);
    removeRow(row);
    m_current = -2;
    if (!held)
        emit rowRemoved(row);
    m_bof = m_rowCount == 0;
    m_eof = m_rowCount == 0;
    moveTo(std::min(row, m_rowCount - 1));
}

void TUniQuery::removeRow(int row)
{
    m_rows.erase(m_rows.begin() + row);
    --m_rowCount;
}

void TUniQuery::setOnNewRecord(NewRecordHook hook, QObject *context)
{
    m_onNewRecord = std::move(hook);
    m_hookContext = context;
    m_hookHasContext = context != nullptr;
}

void TUniQuery::DisableControls()
{
    ++m_disableCount;
}

void TUniQuery::EnableControls()
{
    if (m_disableCount == 0)
        return;
    if (--m_disableCount > 0 || !m_viewsBehind)
        return;
    m_viewsBehind = false;
    emit aboutToReset();
    emit dataReset();
    emit stateChanged(m_state);
    emit currentRowChanged(m_current);
}
