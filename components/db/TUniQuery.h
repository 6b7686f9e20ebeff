#pragma once

#include "components/db/Field.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

class TUniConnection;

enum class DataSetState { Inactive, Browse, Edit, Insert };

// Options of Locate.
enum class LocateOption { CaseInsensitive = 0x1, PartialKey = 0x2 };
Q_DECLARE_FLAGS(LocateOptions, LocateOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(LocateOptions)

// A query on the item database: its SQL text, opened into rows held in memory with one current row that
// every bound view shares. Single rows are appended, edited, posted, cancelled and deleted through it;
// the changes go to the table the selected columns come from, found by that table's primary key, with the
// values bound as parameters.
//
// Moving to another row, locating and appending first post a pending edit, as bound views expect. Closing
// drops a pending edit. Errors are raised as EDatabaseError.
class TUniQuery : public QObject
{
    Q_OBJECT

public:
    explicit TUniQuery(QObject *parent = nullptr);
    ~TUniQuery() override;

    TUniConnection *Connection() const { return m_connection; }
    void setConnection(TUniConnection *connection);

    QString SQL() const { return m_sql; }
    // A new text closes the query.
    void setSQL(const QString &sql);

    bool Active() const { return m_state != DataSetState::Inactive; }
    DataSetState State() const { return m_state; }
    // Opens the connection first when it is closed. A statement that returns no rows is refused before it
    // runs. On an error the query stays closed.
    void Open();
    void Close();
    // Runs the SQL text as a statement that returns no rows; the number of rows it changed.
    int ExecSQL();

    // Number of rows, exact at any time.
    int RecordCount() const { return m_rowCount; }
    bool IsEmpty() const { return m_rowCount == 0; }
    // 1-based number of the current row; 0 without one.
    int RecNo() const { return m_current + 1; }
    void setRecNo(int recNo);
    bool Bof() const { return m_bof; }
    bool Eof() const { return m_eof; }
    void First();
    void Last();
    void Next();
    void Prior();

    int FieldCount() const { return int(m_fields.size()); }
    QStringList FieldNames() const;
    // Field names are matched without regard to case; -1 when there is no such field.
    int FieldIndex(const QString &name) const;
    // Raises EDatabaseError when there is no such field.
    Field FieldByName(const QString &name);
    Field Fields(int index);
    // True when posts write this field to the database.
    bool FieldUpdatable(int index) const;

    // Makes the first row whose field equals `value` current; false, and the current row unchanged, when
    // there is none.
    bool Locate(const QString &fieldName, const QVariant &value, LocateOptions options = {});

    // A new empty row at the end becomes current, in insert state; the new-record hook then fills it.
    void Append();
    // The current row into edit state. A query without rows has nothing to edit and raises.
    void Edit();
    // Writes the pending insert or edit: an insert names only the fields that were given a value and reads
    // the stored row back (with the table's defaults); an edit writes the changed fields, found by the key
    // the row was read with. On an error the query stays in its state, so the change can be mended or
    // cancelled.
    void Post();
    // Drops the pending insert (the row goes, the former row is current again) or edit (values put back).
    void Cancel();
    // Deletes the current row from its table; the next row becomes current, after the last the one before.
    // A pending insert is cancelled instead.
    void Delete();

    // Runs right after Append has added the row, to fill fields of the new row. Bound to `context`, the
    // hook is dropped when the context goes.
    using NewRecordHook = std::function<void(TUniQuery &)>;
    void setOnNewRecord(NewRecordHook hook, QObject *context = nullptr);

    // Holds bound views still while a batch of changes runs; they catch up once at the last EnableControls.
    void DisableControls();
    void EnableControls();
    bool ControlsDisabled() const { return m_disableCount > 0; }

    // Values by 0-based row and column, for views; null outside the rows.
    QVariant cell(int row, int column) const;
    // The same without a copy, for views that read every row; the row and the column must exist.
    const QVariant &cellAt(int row, int column) const { return m_rows[size_t(row)][size_t(column)]; }
    QVariant fieldValue(int column) const;
    void setFieldValue(int column, const QVariant &value);

signals:
    // The rows are about to be replaced (opening, closing, catching up after EnableControls), and have been.
    void aboutToReset();
    void dataReset();
    void rowAboutToBeInserted(int row);
    void rowInserted(int row);
    void rowAboutToBeRemoved(int row);
    void rowRemoved(int row);
    void rowChanged(int row);
    // 0-based; -1 without a current row.
    void currentRowChanged(int row);
    void stateChanged(DataSetState state);
    // A pending edit or insert is about to be written: views put what an open editor holds into the row.
    // Told also while the views are held still.
    void updateRecord();

private:
    friend class TUniConnection;

    struct FieldDef {
        QString name;
        QString declType;
        QString table;
        QString origin;
        bool updatable = false;
    };

    void checkActive() const;
    void checkBrowseMode();
    void checkEditing() const;
    void moveTo(int row);
    void setState(DataSetState state);
    void resolveKeys();
    void requireKeys() const;
    void postInsert();
    void postEdit();
    void refreshRowByRowId(qint64 rowId);
    QVariant normalized(int column, const QVariant &value) const;
    QVariant &cellRef(int row, int column) { return m_rows[size_t(row)][size_t(column)]; }
    void removeRow(int row);

    // Signals to bound views go through these, so that DisableControls can hold them back.
    bool viewsHeld();

    TUniConnection *m_connection = nullptr; // cleared by the connection when it goes
    QString m_sql;
    QString m_updatingTable;
    QList<FieldDef> m_fields;
    QHash<QString, int> m_fieldIndex;
    QList<int> m_keyFields;
    QStringList m_keyColumns;
    QString m_keyProblem;

    // One allocation per row: rows come and go without moving the others' values.
    using Row = std::unique_ptr<QVariant[]>;
    std::vector<Row> m_rows;
    int m_rowCount = 0;
    int m_current = -1;
    bool m_bof = true;
    bool m_eof = true;
    DataSetState m_state = DataSetState::Inactive;

    std::vector<QVariant> m_originalRow;
    QList<int> m_modified;
    int m_currentBeforeInsert = -1;

    NewRecordHook m_onNewRecord;
    QPointer<QObject> m_hookContext;
    bool m_hookHasContext = false;

    int m_disableCount = 0;
    bool m_viewsBehind = false;
};
