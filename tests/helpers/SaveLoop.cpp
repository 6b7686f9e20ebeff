// The helper process of the crash test (tests/editing/SaveCrashTest.cpp): saves items into the database
// of the program folder named by ZORVENT_HOME, one after another and for ever, as the item editor saves
// them, and says on standard output which item it saved in which version once the save is committed.
// The test kills it at random points.
//
// Every part of item N's version v says v: its title "v<v>", keywords, content, and its three pictures,
// which get new keys each version, so that a mix of two versions shows.

#include "components/db/TUniConnection.h"
#include "components/db/TUniQuery.h"
#include "components/db/Transaction.h"
#include "editing/CaptureItemWriter.h"
#include "platform/Prompts.h"
#include "store/uWinPublic.h"
#include "store/udmMain.h"

#include <QApplication>

#include <cstdio>

namespace {

// Whatever the data module wants to say (the folder has no skin) goes nowhere.
class SilentPrompts : public Prompts
{
public:
    int messageBox(const QString &, const QString &, Icon, Buttons) override { return IdOk; }
    bool inputQuery(const QString &, const QString &, QString &) override { return false; }
};

constexpr int ItemCount = 4;
constexpr int PicturesPerItem = 3;

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    SilentPrompts silent;
    Prompts::setInstance(&silent);
    TdmMain dataModule;
    if (!dmMain->conMain->Connected()) {
        std::fprintf(stderr, "the database did not open\n");
        return 1;
    }
    {
        Transaction transaction(dmMain->conMain);
        RunSQL(QStringLiteral("insert or ignore into FenLei(FenLeiID,MingCheng) values('cat','cat')"));
        RunSQL(QStringLiteral("insert or ignore into JieGou(MuLuID,PID,MuLu,FenLeiID) values('node','-1','node','cat')"));
        transaction.Commit();
    }
    // Versions go on from the highest one stored, over all items.
    int version = 0;
    for (const auto query = OpenSQL(QStringLiteral("select Topic from TiMu")); !query->Eof(); query->Next())
        version = std::max(version, query->Fields(0).AsString().mid(1).toInt());

    for (int turn = 0;; ++turn) {
        ++version;
        CaptureItemWriter::Item item;
        item.id = QStringLiteral("item%1").arg(turn % ItemCount);
        item.muLuId = QStringLiteral("node");
        item.level = version % 5 + 1;
        item.topic = QStringLiteral("v%1").arg(version);
        item.keywords = QStringLiteral("k%1").arg(version);
        item.content = QStringLiteral("c%1 ").arg(version).repeated(500);
        QList<CaptureItemWriter::Picture> pictures;
        for (int p = 0; p < PicturesPerItem; ++p) {
            CaptureItemWriter::Picture picture;
            picture.key = QStringLiteral("%1-p%2-%3").arg(item.id).arg(version).arg(p);
            picture.pos = p;
            picture.png = QStringLiteral("v%1;").arg(version).toLatin1().repeated(3000 + 1000 * p);
            pictures.append(picture);
        }
        CaptureItemWriter::write(item, pictures, true);
        std::printf("%s %d\n", qPrintable(item.id), version);
        std::fflush(stdout);
    }
}
