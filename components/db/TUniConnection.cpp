#include "components/db/TUniConnection.h"

#include "components/db/EDatabaseError.h"
#include "components/db/SqlFormat.h"
#include "components/db/SqliteCipher.h"
#include "components/db/SqliteStatement.h"
#include "components/db/TUniQuery.h"

#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

TUniConnection::TUniConnection(QObject *parent)
    : QObject(parent)
{
}

TUniConnection::~TUniConnection()
{
    Close();
    for (const QPointer<TUniQuery> &query : std::as_const(m_queries)) {
        if (query)
            query->m_connection = nullptr;
    }
}

void TUniConnection::setProviderName(const QString &name)
{
    if (name == m_providerName)
        return;
    Close();
    m_providerName = name;
}

void TUniConnection::setDatabase(const QString &fileName)
{
    if (fileName == m_database)
        return;
    Close();
    m_database = fileName;
}

QString TUniConnection::SpecificOption(const QString &name) const
{
    return m_options.value(name.toLower());
}

void TUniConnection::setSpecificOption(const QString &name, const QString &value)
{
    m_options.insert(name.toLower(), value);
}

void TUniConnection::setCipherFormat(int compatibility, int pageSize)
{
    m_cipherCompatibility = compatibility;
    m_pageSize = pageSize;
}

void TUniConnection::useCipherOf(const TUniConnection &other)
{
    setSpecificOption(EncryptionKeyOption, other.SpecificOption(EncryptionKeyOption));
    setCipherFormat(other.m_cipherCompatibility, other.m_pageSize);
    setRequiredTables(other.m_requiredTables);
}

namespace {

constexpr int LibraryDefault = 0;

// Opens the file, keys it before any statement and proves the key by reading the schema, which is the
// first access to the file's pages: a wrong key or a foreign file fails here, before anything is written.
SqliteHandle openKeyed(const QString &fileName, const QByteArray &key, int compatibility, int pageSize)
{
    SqliteHandle handle;
    const SqliteCipher cipher{std::string_view(key.constData(), size_t(key.size())), compatibility, pageSize};
    const int rc = OpenKeyedSqlite(QFile::encodeName(fileName).toStdString(), false, cipher, handle);
    if (rc != SQLITE_OK)
        throw EDatabaseError(QString::fromStdString(SqliteMessage(handle.get(), rc)),
                             handle ? sqlite3_extended_errcode(handle.get()) : rc, fileName);
    SqliteStatement proof(handle.get(), QStringLiteral("select * from sqlite_master"));
    while (proof.step()) {
    }
    return handle;
}

// An empty file, or a database of another program, opens with any key: only its tables tell.
void requireTables(sqlite3 *db, const QStringList &tables)
{
    if (tables.isEmpty())
        return;
    SqliteStatement count(db, QStringLiteral("select count(*) from sqlite_master where type = 'table' and name in (%1)")
                                  .arg(QuotedList(tables)));
    if (!count.step() || count.value(0).toInt() != tables.size())
        throw EDatabaseError(notOurDatabaseText(), SQLITE_NOTADB);
}

} // namespace

void TUniConnection::Open()
{
    if (m_handle)
        return;
    if (m_providerName.compare(SQLiteProvider, Qt::CaseInsensitive) != 0)
        throw EDatabaseError(QStringLiteral("未知的数据库提供程序“%1”。").arg(m_providerName));

    // The library would create a missing file; the program never does.
    if (m_database.isEmpty() || !QFileInfo(m_database).isFile())
        throw EDatabaseError(QStringLiteral("Database does not exist"));

    // Without a key the file is read as a plain one.
    const QByteArray key = SpecificOption(EncryptionKeyOption).toUtf8();
    SqliteHandle handle;
    try {
        handle = openKeyed(m_database, key, m_cipherCompatibility, m_pageSize);
    } catch (const EDatabaseError &e) {
        // Only a file that the key did not open with this page size is tried with the library's; once the
        // key has worked, what went wrong next (a damaged file) is the error to report.
        if (key.isEmpty() || m_pageSize == LibraryDefault || e.resultCode() != SQLITE_NOTADB)
            throw;
        handle = openKeyed(m_database, key, m_cipherCompatibility, LibraryDefault);
    }
    requireTables(handle.get(), m_requiredTables);
    SqliteStatement(handle.get(), QStringLiteral("PRAGMA foreign_keys = ON")).step();

    m_handle = std::move(handle);
    emit AfterConnect();
}

void TUniConnection::Close()
{
    if (!m_handle)
        return;
    for (const QPointer<TUniQuery> &query : std::as_const(m_queries)) {
        if (query)
            query->Close();
    }
    m_handle.reset();
    emit AfterDisconnect();
}

sqlite3 *TUniConnection::handle()
{
    Open();
    return m_handle.get();
}

int TUniConnection::ExecSQL(const QString &sql)
{
    sqlite3 *db = handle();
    SqliteStatement statement(db, sql);
    // The library keeps the count of the last statement that changed rows; one that changed none counts 0.
    const int totalBefore = sqlite3_total_changes(db);
    while (statement.step()) {
    }
    return sqlite3_total_changes(db) == totalBefore ? 0 : sqlite3_changes(db);
}

void TUniConnection::StartTransaction()
{
    ExecSQL(QStringLiteral("BEGIN IMMEDIATE"));
}

void TUniConnection::Commit()
{
    ExecSQL(QStringLiteral("COMMIT"));
}

void TUniConnection::Rollback()
{
    if (InTransaction())
        ExecSQL(QStringLiteral("ROLLBACK"));
}

bool TUniConnection::InTransaction() const
{
    return m_handle && sqlite3_get_autocommit(m_handle.get()) == 0;
}

void TUniConnection::registerQuery(TUniQuery *query)
{
    m_queries.append(query);
}

void TUniConnection::unregisterQuery(TUniQuery *query)
{
    m_queries.removeIf([query](const QPointer<TUniQuery> &p) { return !p || p.data() == query; });
}
