#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include <future>
#include <memory>

class TTiMu;

// Study items read ahead of being shown, their pictures made ready for the view on a worker thread, so
// that stepping to the next item does not wait for its pictures to be decoded. Items are read from the
// database on the calling thread; only the pictures are prepared elsewhere.
class ItemPreviewCache : public QObject
{
    Q_OBJECT

public:
    explicit ItemPreviewCache(QObject *parent = nullptr);
    ~ItemPreviewCache() override;

    // The item of `id`: the one read ahead when there is one, once its pictures are ready; else read now.
    // Database errors reach the caller.
    std::shared_ptr<TTiMu> item(const QString &id);
    // Reads the items that are not read ahead yet and prepares their pictures for a view `viewWidth`
    // pixels wide of `viewRatio` device pixels to a pixel. Items neither among `ids` nor the one last
    // taken are forgotten.
    void prefetch(const QStringList &ids, int viewWidth, qreal viewRatio = 1.0);
    // Forgets every item: after the items changed in the database.
    void clear();

    bool holds(const QString &id) const { return m_entries.contains(id); }

private:
    struct Entry {
        std::shared_ptr<TTiMu> item;
        std::shared_future<void> ready;
    };

    QHash<QString, Entry> m_entries;
    QString m_lastTaken;
};
