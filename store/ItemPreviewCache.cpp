#include "store/ItemPreviewCache.h"

#include "store/uCLS_TiMu.h"

#include <QThreadPool>

ItemPreviewCache::ItemPreviewCache(QObject *parent)
    : QObject(parent)
{
}

ItemPreviewCache::~ItemPreviewCache() = default;

std::shared_ptr<TTiMu> ItemPreviewCache::item(const QString &id)
{
    m_lastTaken = id;
    const auto it = m_entries.constFind(id);
    if (it != m_entries.constEnd()) {
        it->ready.wait();
        return it->item;
    }
    auto item = std::make_shared<TTiMu>(id);
    std::promise<void> done;
    done.set_value();
    m_entries.insert(id, {item, done.get_future().share()});
    return item;
}

void ItemPreviewCache::prefetch(const QStringList &ids, int viewWidth, qreal viewRatio)
{
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        // A worker still preparing a forgotten item holds the item itself; nothing waits for it.
        if (it.key() != m_lastTaken && !ids.contains(it.key())) {
            it = m_entries.erase(it);
        } else {
            ++it;
        }
    }
    for (const QString &id : ids) {
        if (id.isEmpty() || m_entries.contains(id))
            continue;
        auto item = std::make_shared<TTiMu>(id);
        auto done = std::make_shared<std::promise<void>>();
        m_entries.insert(id, {item, done->get_future().share()});
        QThreadPool::globalInstance()->start([item, done, viewWidth, viewRatio] {
            item->PreparePictures(viewWidth, viewRatio);
            done->set_value();
        });
    }
}

void ItemPreviewCache::clear()
{
    m_entries.clear();
}
