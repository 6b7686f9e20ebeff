#pragma once

#include <QString>

#include <functional>
#include <stdexcept>

class TUniConnection;

// Raised when a backup or a restore cannot be done. `reason()` says why in words for the user; the current
// database is then as it was.
class DatabaseArchiveError : public std::runtime_error
{
public:
    enum class Kind {
        NoEntry,        // the archive holds no database entry
        NotOurDatabase, // the entry does not open with the program's key, or lacks the program's tables
        Damaged,        // the archive is not a ZIP file, or is damaged
        NoSpace,        // the disk is full
        Io,             // the system refused to read or write
        InUse,          // another connection holds the current database
    };

    DatabaseArchiveError(Kind kind, const QString &reason);

    Kind kind() const { return m_kind; }
    QString reason() const { return m_reason; }

private:
    Kind m_kind;
    QString m_reason;
};

// Backup into and restore from a ZIP archive holding the item database as its one deflated entry
// "Quelmar_Zorvent.db", and compaction of the database.
namespace DatabaseArchive {

inline const QString EntryName = QStringLiteral("Quelmar_Zorvent.db");

// Called with the share done, from 0 to 1, while the work goes on: the place to repaint a progress bar.
using Progress = std::function<void(double share)>;

// Writes the connection's database file into a new archive at `archive`, replacing a file of that name
// only once the new archive is complete. The connection stays open and its queries keep their rows: no
// change can be written while the file is read. What an earlier backup stopped by force left in the
// archive's folder is cleared away first. Raises DatabaseArchiveError; an archive of that name is then as
// it was.
void backup(TUniConnection &connection, const QString &archive, const Progress &progress = {});

// The steps of a restore, in order, for tests that stop the process between them.
enum class RestoreStep { Extracted, Verified, SafetyCopied, Replaced, Reopened };

// Replaces the connection's database by the one the archive holds. Only the entry named
// "Quelmar_Zorvent.db" is read, and no name in the archive is ever used as a path; an entry that declares
// far more bytes than an archive of its size can hold of an encrypted file is refused before anything is
// written. The entry is written to a temporary file beside the database and checked: it opens with the
// connection's key, passes the library's quick check and has exactly the program's schema, without
// triggers or views of its own. Then the connection takes the current file for itself alone, which fails
// while another connection uses it or left its journal beside it; only with the file held is it kept as
// the safety copy and the checked file renamed over it, and the connection (whose queries close with it)
// opens again on the new one. A process stopped at any point leaves either the old or the new database in
// place, and it opens.
//
// Raises DatabaseArchiveError; the current database is then as it was, and the connection as it was.
void restore(TUniConnection &connection, const QString &archive, const Progress &progress = {},
             const std::function<void(RestoreStep)> &stepDone = {});

// The copy of the database that a restore keeps beside it: the database as it was before the last restore.
QString safetyCopyName(const QString &databaseFile);

// Removes what a restore stopped by force left beside `databaseFile`. Only for a folder no restore is
// writing to: the program's own, while it holds it.
void removeLeftovers(const QString &databaseFile);

// Rebuilds the database file without its free pages ("VACUUM;"). With `keepPainting` the rebuild runs on a
// thread of its own and `keepPainting` is called on the caller's thread every few milliseconds until it
// ends. Raises EDatabaseError with the library's reason.
void compact(TUniConnection &connection, const std::function<void()> &keepPainting = {});

} // namespace DatabaseArchive
