#pragma once

#include "components/db/SqliteHandle.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

class TUniQuery;

// The connection to the encrypted item database. Opening refuses a missing file (and never creates one),
// keys the file before its first statement, proves the key by reading the schema, refuses a file without
// the tables the connection requires, and switches foreign keys on. Every use of a closed connection opens
// it again first. Closing it closes every query on it.
class TUniConnection : public QObject
{
    Q_OBJECT

public:
    // Name of the option that carries the database key.
    static inline const QString EncryptionKeyOption = QStringLiteral("SQLite.EncryptionKey");
    static inline const QString SQLiteProvider = QStringLiteral("SQLite");

    explicit TUniConnection(QObject *parent = nullptr);
    ~TUniConnection() override;

    QString ProviderName() const { return m_providerName; }
    void setProviderName(const QString &name);
    // The database file. Changing it closes the connection.
    QString Database() const { return m_database; }
    void setDatabase(const QString &fileName);

    QString SpecificOption(const QString &name) const;
    void setSpecificOption(const QString &name, const QString &value);

    // How a keyed file is ciphered, set before its first statement: the cipher library's compatibility
    // level and page size, 0 for the library's own. A file that does not open with the page size given is
    // tried once more with the library's, so that files made before a page size was chosen still open.
    void setCipherFormat(int compatibility, int pageSize);
    // The tables a file must have to be opened: without them it is not a database of the program, however
    // well it opens. None by default.
    void setRequiredTables(const QStringList &tables) { m_requiredTables = tables; }
    // Takes the key, the cipher format and the required tables of another connection, for a second
    // connection to the same kind of file.
    void useCipherOf(const TUniConnection &other);

    bool Connected() const { return m_handle != nullptr; }
    // Raises EDatabaseError: "Database does not exist" for a missing file, the library's message and result
    // code for a file that is not a database of this key, SQLITE_NOTADB for one without the required
    // tables. The connection then stays closed and the file as it was.
    void Open();
    void Close();

    // The open library handle, opening the connection first when it is closed.
    sqlite3 *handle();

    // Runs one statement that returns no rows; the number of rows it changed.
    int ExecSQL(const QString &sql);

    // Transactions: at most one at a time. Closing the connection rolls an open one back.
    void StartTransaction();
    void Commit();
    void Rollback();
    bool InTransaction() const;

signals:
    void AfterConnect();
    void AfterDisconnect();

private:
    friend class TUniQuery;
    void registerQuery(TUniQuery *query);
    void unregisterQuery(TUniQuery *query);

    QString m_providerName = SQLiteProvider;
    QString m_database;
    QHash<QString, QString> m_options;
    int m_cipherCompatibility = 0;
    int m_pageSize = 0;
    QStringList m_requiredTables;
    SqliteHandle m_handle;
    QList<QPointer<TUniQuery>> m_queries;
};
