#include "store/WordExport.h"

#include "platform/DocxWriter.h"
#include "components/db/EDatabaseError.h"
#include "components/db/SqliteBlob.h"
#include "components/db/SqliteStatement.h"
#include "components/db/TUniConnection.h"
#include "store/Leftovers.h"
#include "store/ReadingLayout.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QStandardPaths>

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace {

// Reads pictures from their column straight into memory of their own, row by row.
class PictureReader
{
public:
    explicit PictureReader(sqlite3 *db)
        : m_blob(db, "TuPian", "Pic")
    {
    }

    // The first bytes of a picture, as many as there are up to `length`; empty when they cannot be read.
    QByteArray head(qint64 rowId, int length)
    {
        try {
            return m_blob.moveTo(rowId) ? m_blob.read(length) : QByteArray();
        } catch (const EDatabaseError &) {
            return QByteArray();
        }
    }

    // The whole picture. Raises EDatabaseError when it has gone or cannot be read.
    QByteArray bytes(qint64 rowId)
    {
        if (!m_blob.moveTo(rowId))
            throw EDatabaseError(QStringLiteral("导出时图片已不在数据库中。"));
        return m_blob.readAll();
    }

private:
    SqliteBlob m_blob;
};

DocxWriter::Font fontOf(ReadingLayout::Role role)
{
    const ReadingLayout::TextStyle style = ReadingLayout::documentTextStyle(role);
    DocxWriter::Font font;
    font.family = style.fontName;
    font.pointSize = style.pointSize;
    font.color = style.color;
    return font;
}

// The document's paragraphs as the layout gives them, but for the empty lines at its very end: after a full
// page they would make a last page of their own with nothing on it. An empty line waits until something
// follows it.
class DocumentBody
{
public:
    explicit DocumentBody(DocxWriter &writer)
        : m_writer(writer)
    {
    }

    void writeText(const ReadingLayout::Block &block)
    {
        if (block.runs.isEmpty()) {
            ++m_emptyLines;
            return;
        }
        flushEmptyLines();
        QList<DocxWriter::Run> runs;
        for (const ReadingLayout::Run &run : block.runs)
            runs.append({run.text, fontOf(run.role)});
        m_writer.addParagraph(runs, block.centred ? DocxWriter::Alignment::Centre : DocxWriter::Alignment::Left,
                              block.keepWithNext ? DocxWriter::Keep::WithNext : DocxWriter::Keep::Free);
    }

    bool addPicture(const QByteArray &head, qint64 size, std::function<QByteArray()> load)
    {
        flushEmptyLines();
        return m_writer.addPicture(head, size, std::move(load));
    }

private:
    void flushEmptyLines()
    {
        for (; m_emptyLines > 0; --m_emptyLines)
            m_writer.addEmptyParagraph();
    }

    DocxWriter &m_writer;
    int m_emptyLines = 0;
};

// The pictures of an export, handed out in the order the document writer asks for them. The caller's
// thread reads them with its connection; for many pictures a helper thread with a connection of its own to
// the same file reads the next ones ahead, so that decrypting them, the costliest part of the export, is
// shared between two processors. Opening a connection derives the key anew (tens of milliseconds), which
// only pays off when there is much to read: `SecondReaderFrom` bytes.
class PictureFeed
{
public:
    // Pictures read ahead of the one asked for, at most: what the feed holds in memory.
    static constexpr qsizetype Ahead = 8;

    PictureFeed(TUniConnection &connection, PictureReader &reader)
        : m_connection(connection)
        , m_reader(reader)
    {
    }
    ~PictureFeed()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_changed.notify_all();
        if (m_helper.joinable())
            m_helper.join();
    }
    PictureFeed(const PictureFeed &) = delete;
    PictureFeed &operator=(const PictureFeed &) = delete;

    // The number the next picture added gets, from 0: what take() is asked with.
    qsizetype size() const { return qsizetype(m_slots.size()); }
    void add(qint64 rowId, qint64 size)
    {
        Slot slot;
        slot.rowId = rowId;
        m_slots.push_back(slot);
        m_bytes += size;
    }

    // All pictures are added.
    void start()
    {
        // A helper would not see what the caller's connection has not committed yet.
        if (m_bytes >= SecondReaderFrom && !m_connection.InTransaction())
            m_helper = std::thread([this] { help(); });
    }

    // The picture numbered `n`, asked for in order. Raises EDatabaseError when it cannot be read.
    QByteArray take(qsizetype n)
    {
        std::unique_lock lock(m_mutex);
        m_taken = n;
        m_changed.notify_all();
        Slot &slot = m_slots[size_t(n)];
        // While the helper reads this one, this thread reads the next ones.
        while (slot.state != State::Ready) {
            if (!readNext(lock, m_reader, n + Ahead))
                m_changed.wait(lock);
        }
        slot.state = State::Taken;
        if (!slot.failure.isEmpty())
            throw EDatabaseError(slot.failure);
        return std::exchange(slot.bytes, QByteArray());
    }

private:
    enum class State { Waiting, Reading, Ready, Taken };
    struct Slot {
        qint64 rowId = 0;
        State state = State::Waiting;
        QByteArray bytes;
        QString failure;
    };

    // Reads the first picture that nobody reads yet, when it comes before `limit`; false when there is
    // none. Called and returns with the lock held.
    bool readNext(std::unique_lock<std::mutex> &lock, PictureReader &reader, qsizetype limit)
    {
        if (m_next >= std::min(limit, qsizetype(m_slots.size())))
            return false;
        Slot &slot = m_slots[size_t(m_next++)];
        slot.state = State::Reading;
        lock.unlock();
        QByteArray bytes;
        QString failure;
        try {
            bytes = reader.bytes(slot.rowId);
        } catch (const std::exception &e) {
            // Handed on as text through the document writer: the words the learner reads.
            failure = messageOf(e);
        }
        lock.lock();
        slot.bytes = std::move(bytes);
        slot.failure = failure;
        slot.state = State::Ready;
        m_changed.notify_all();
        return true;
    }

    void help()
    {
        TUniConnection own;
        std::unique_ptr<PictureReader> reader;
        try {
            own.useCipherOf(m_connection);
            own.setDatabase(m_connection.Database());
            // Each page is read once: a cache would only hold what is never asked for again.
            own.ExecSQL(QStringLiteral("PRAGMA cache_size = 16"));
            reader = std::make_unique<PictureReader>(own.handle());
        } catch (const std::exception &) {
            return; // the caller's thread reads them all
        }
        std::unique_lock lock(m_mutex);
        while (!m_stopping && m_next < qsizetype(m_slots.size())) {
            if (!readNext(lock, *reader, m_taken + Ahead))
                m_changed.wait(lock);
        }
    }

    TUniConnection &m_connection;
    PictureReader &m_reader;
    std::vector<Slot> m_slots; // fixed once start() is called
    qint64 m_bytes = 0;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    qsizetype m_next = 0;  // the first picture that nobody reads yet
    qsizetype m_taken = 0; // the picture asked for last
    bool m_stopping = false;
    std::thread m_helper;
};

// A stored picture as the document needs it: where it is and how long it is.
struct StoredPicture {
    qint64 rowId = 0;
    qint64 size = 0; // 0: no picture bytes at all
};

} // namespace

void WriteItemsDocument(TUniConnection &connection, const QStringList &keys, const QString &fileName,
                        const std::function<void(double)> &progress)
{
    // Reading the items is quick next to writing their pictures: a tenth of the bar.
    constexpr double ReadShare = 0.1;
    // What an export stopped by force left beside its document: the document writer's parts, and the ZIP
    // writer's temporary file, a document as far as it was written.
    const QString folder = QFileInfo(fileName).absolutePath();
    RemoveLeftovers(folder, DocxWriter::leftoverPartNames(), [](QFile &file) { return DocxWriter::isLeftoverPart(file); });
    RemoveLeftovers(folder, QRegularExpression(QStringLiteral(".+\\.docx\\.[A-Za-z0-9]{6}")),
                    [](QFile &file) { return IsUnfinishedZip(file); });
    sqlite3 *db = connection.handle();
    // The pictures are read while the writer writes: the reader and the feed live longer.
    PictureReader reader(db);
    PictureFeed feed(connection, reader);

    DocxWriter writer(fileName);
    writer.setTitle(ReadingLayout::documentTitle());
    writer.setMargins(ReadingLayout::DocumentMargins);
    const ReadingLayout::TextStyle normal = ReadingLayout::documentNormalText();
    writer.setDefaultFont(normal.fontName, normal.pointSize);
    DocumentBody body(writer);
    body.writeText(ReadingLayout::documentHeading());

    SqliteStatement item(db, QStringLiteral("select Topic, Keywords, NeiRong from TiMu where TiMuID = ?"));
    SqliteStatement pictures(db, QStringLiteral("select TuPianID, rowid, case when typeof(Pic) = 'blob' then length(Pic) else 0 end "
                                                "from TuPian where TiMuID = ? order by Pos"));
    QHash<QString, StoredPicture> stored;
    for (int i = 0; i < keys.size(); ++i) {
        QString topic, keywords, content;
        item.bind(1, keys[i]);
        if (item.step()) {
            topic = item.value(0).toString();
            keywords = item.value(1).toString();
            content = item.value(2).toString();
        }
        item.reset();

        QStringList pictureKeys;
        stored.clear();
        pictures.bind(1, keys[i]);
        while (pictures.step()) {
            const QString key = pictures.value(0).toString();
            pictureKeys.append(key);
            stored.insert(key, {pictures.value(1).toLongLong(), pictures.value(2).toLongLong()});
        }
        pictures.reset();

        for (const ReadingLayout::Block &block : ReadingLayout::documentItem(i + 1, topic, keywords, content, pictureKeys)) {
            if (block.kind == ReadingLayout::Block::Kind::Text) {
                body.writeText(block);
                continue;
            }
            const StoredPicture picture = stored.value(block.pictureKey);
            const qsizetype n = feed.size();
            if (picture.size > 0
                && body.addPicture(reader.head(picture.rowId, 64), picture.size, [&feed, n] { return feed.take(n); }))
                feed.add(picture.rowId, picture.size);
            else
                body.writeText(ReadingLayout::placeholder());
        }
        if (progress)
            progress(ReadShare * (i + 1) / keys.size());
    }
    if (progress)
        writer.setProgress([&progress](double share) { progress(ReadShare + (1 - ReadShare) * share); });
    feed.start();
    writer.commit();
}

QString NewExportFileName()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty() || !QDir().mkpath(folder))
        folder = QDir::homePath();
    const QString stem = QStringLiteral("背诵内容-") + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss"));
    QString name = QDir(folder).filePath(stem + QStringLiteral(".docx"));
    for (int n = 2; QFileInfo::exists(name); ++n)
        name = QDir(folder).filePath(stem + QStringLiteral("-%1.docx").arg(n));
    return name;
}
