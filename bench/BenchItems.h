#pragma once

// Study items as learners write them, for benchmarks that need a database full of them.

#include <QByteArray>
#include <QRandomGenerator>
#include <QString>

#include <sqlite3.h>

namespace BenchItems {

inline QString chinese(QRandomGenerator &random, int length)
{
    static const QString Hanzi = QStringLiteral(
        "的一是在不了有和人这中大为上个国我以要他时来用们生到作地于出就分对成会可主发年动同工也能下过子说产种面而方后多定"
        "行学法所民得经十三之进着等部度家电力里如水化高自二理起小物现实加量都两体制机当使点从业本去把性好应开它合还因由其些"
        "然前外天政四日那社义事平形相全表间样与关各重新线内数正心反你明看原又么利比或但质气第向道命此变条只没结解问意建月公"
        "无系军很情者最立代想已通并提直题党程展五果料象员革位入常文总次品式活设及管特件长求老头基资边流路级少图山统接知较将");
    QString text;
    text.reserve(length);
    for (int i = 0; i < length; ++i)
        text.append(Hanzi.at(int(random.bounded(quint32(Hanzi.size())))));
    return text;
}

// A title, keywords and a content text of the sizes learners type: short titles, a few keywords, a
// paragraph or two with some formulas.
struct ItemText {
    QString topic;
    QString keywords;
    QString content;
};

inline ItemText makeItem(QRandomGenerator &random, int n)
{
    ItemText item;
    item.topic = QStringLiteral("第%1题 ").arg(n) + chinese(random, 8 + int(random.bounded(24)));
    item.keywords = chinese(random, 2) + QLatin1Char(',') + chinese(random, 3) + QLatin1Char(',') + chinese(random, 2);
    const int paragraphs = 1 + int(random.bounded(3));
    for (int p = 0; p < paragraphs; ++p) {
        item.content += chinese(random, 40 + int(random.bounded(120)));
        item.content += QStringLiteral("：y = %1x² + %2x - %3。\r\n")
                            .arg(random.bounded(9) + 1)
                            .arg(random.bounded(20))
                            .arg(random.bounded(50));
    }
    return item;
}

// Writes items with made-up texts into the item table of an open database; the caller holds the
// transaction.
class ItemWriter
{
public:
    explicit ItemWriter(sqlite3 *db)
    {
        sqlite3_prepare_v2(db,
                           "Insert into TiMu(TiMuID,MuLuID,RiQi,Level_TiMu,Topic,Keywords,NeiRong) "
                           "values(?,?,?,?,?,?,?)",
                           -1, &m_insert, nullptr);
    }
    ~ItemWriter() { sqlite3_finalize(m_insert); }
    ItemWriter(const ItemWriter &) = delete;
    ItemWriter &operator=(const ItemWriter &) = delete;

    // The item numbered `n` (its title says so) with `key` under `node`.
    void write(const QString &key, const QString &node, int n)
    {
        const ItemText item = makeItem(m_random, n);
        const QByteArray values[] = {
            key.toUtf8(), node.toUtf8(), QByteArray("2013-03-07"), QByteArray(),
            item.topic.toUtf8(), item.keywords.toUtf8(), item.content.toUtf8(),
        };
        for (int c = 0; c < 7; ++c) {
            if (c == 3)
                sqlite3_bind_int(m_insert, c + 1, int(m_random.bounded(5)));
            else
                sqlite3_bind_text(m_insert, c + 1, values[c].constData(), int(values[c].size()), SQLITE_TRANSIENT);
        }
        sqlite3_step(m_insert);
        sqlite3_reset(m_insert);
    }

private:
    sqlite3_stmt *m_insert = nullptr;
    QRandomGenerator m_random{20130307};
};

} // namespace BenchItems
