// Makes the pictures of the help page from the program itself: the program block runs as it does for the
// learner (splash, data module, main window) on the X server of $DISPLAY, in the program folder
// $ZORVENT_HOME, which this tool first fills with a few study items. Once the main window shows, each window
// the guide describes is brought up through the window's own commands and taken from the screen, window
// frame included, into <picture folder>/<name>.png.
//
//   helppictures <picture folder>
//
// tools/capture-help-pictures.sh runs it on a private X server with a window manager.

#include "app/CaptureToolPanel.h"
#include "app/ItemListPage.h"
#include "app/ProgramBlock.h"
#include "app/StartupCheck.h"
#include "app/ZorventApplication.h"
#include "app/uPlayContent.h"
#include "app/uZorventMain.h"
#include "components/db/SqlFormat.h"
#include "components/db/TUniConnection.h"
#include "components/widgets/ribbon/BackstageView.h"
#include "components/widgets/grid/DataGrid.h"
#include "components/widgets/grid/GridColumn.h"
#include "components/widgets/grid/GridModel.h"
#include "components/widgets/ribbon/Ribbon.h"
#include "components/widgets/TRzPageControl.h"
#include "components/widgets/TcxSplitter.h"
#include "editing/uCLS_Capture.h"
#include "editing/ufraCaptureItem.h"
#include "platform/PictureCodec.h"
#include "platform/ShortDateFormat.h"
#include "store/udmMain.h"
#include "store/ufraNav.h"
#include "texts/UDevExpressToChinese.h"

#include <QAbstractButton>
#include <QAction>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QHeaderView>
#include <QPainter>
#include <QScreen>
#include <QTimer>

#include <cstdio>
#include <functional>

namespace {

struct Item {
    const char *key;
    const char *topic;
    const char *keywords;
    const char *content;
    QStringList lines; // the text of its picture, as a page of a book shows it
};

const QString Category = QStringLiteral("c-yuwen");
const QString Node = QStringLiteral("n-tangshi");

QList<Item> items()
{
    return {
        {"t1", "静夜思", "李白,五言绝句", "写游子思乡之情。",
         {"静夜思", "李白", "床前明月光，疑是地上霜。", "举头望明月，低头思故乡。"}},
        {"t2", "春晓", "孟浩然,五言绝句", "写春天早晨的景色。",
         {"春晓", "孟浩然", "春眠不觉晓，处处闻啼鸟。", "夜来风雨声，花落知多少。"}},
        {"t3", "登鹳雀楼", "王之涣,五言绝句", "",
         {"登鹳雀楼", "王之涣", "白日依山尽，黄河入海流。", "欲穷千里目，更上一层楼。"}},
        {"t4", "望庐山瀑布", "李白,七言绝句", "",
         {"望庐山瀑布", "李白", "日照香炉生紫烟，遥看瀑布挂前川。", "飞流直下三千尺，疑是银河落九天。"}},
        {"t5", "黄鹤楼送孟浩然之广陵", "李白,七言绝句", "送别诗。",
         {"黄鹤楼送孟浩然之广陵", "李白", "故人西辞黄鹤楼，烟花三月下扬州。", "孤帆远影碧空尽，唯见长江天际流。"}},
        {"t6", "绝句", "杜甫,七言绝句", "",
         {"绝句", "杜甫", "两个黄鹂鸣翠柳，一行白鹭上青天。", "窗含西岭千秋雪，门泊东吴万里船。"}},
    };
}

// A page of a textbook as a capture takes it: the title large, the poet, the lines, a little off-white.
QImage bookPage(const QStringList &lines)
{
    QImage page(560, 260, QImage::Format_RGB32);
    page.fill(QColor(250, 248, 240));
    QPainter painter(&page);
    painter.setRenderHint(QPainter::TextAntialiasing);
    QFont title(QStringLiteral("Noto Serif CJK SC"));
    title.setPixelSize(30);
    title.setBold(true);
    painter.setFont(title);
    painter.setPen(QColor(30, 30, 30));
    painter.drawText(QRect(0, 16, page.width(), 44), Qt::AlignCenter, lines.value(0));
    QFont text(QStringLiteral("Noto Serif CJK SC"));
    text.setPixelSize(20);
    painter.setFont(text);
    painter.drawText(QRect(0, 66, page.width(), 30), Qt::AlignCenter, lines.value(1));
    text.setPixelSize(26);
    painter.setFont(text);
    for (int i = 2; i < lines.size(); ++i)
        painter.drawText(QRect(0, 110 + (i - 2) * 52, page.width(), 44), Qt::AlignCenter, lines[i]);
    return page;
}

// The study items the pictures show, in the program folder's database, and the settings that make the
// window open on them.
void fillProgramFolder(const QString &folder)
{
    TUniConnection connection;
    useItemDatabaseCipher(connection);
    connection.setDatabase(folder + QStringLiteral("Quelmar_Zorvent.db"));
    connection.Open();
    const auto run = [&](const QString &sql, std::initializer_list<SqlArg> args) { connection.ExecSQL(FormatSQL(sql, args)); };
    run(QStringLiteral("insert into FenLei(FenLeiID,MingCheng) values(%s,%s)"), {Category, "高中语文"});
    run(QStringLiteral("insert into FenLei(FenLeiID,MingCheng) values(%s,%s)"), {"c-shuxue", "高中数学"});
    run(QStringLiteral("insert into FenLei(FenLeiID,MingCheng) values(%s,%s)"), {"c-yingyu", "英语词汇"});
    const struct {
        const char *key;
        const char *parent;
        const char *name;
    } nodes[] = {{"n-gushiwen", "-1", "古诗文"}, {"n-tangshi", "n-gushiwen", "唐诗"}, {"n-songci", "n-gushiwen", "宋词"},
                 {"n-wenyanwen", "n-gushiwen", "文言文"}, {"n-xiandai", "-1", "现代文阅读"}, {"n-zuowen", "-1", "作文素材"}};
    for (const auto &n : nodes) {
        run(QStringLiteral("insert into JieGou(MuLuID,PID,MuLu,FenLeiID) values(%s,%s,%s,%s)"),
            {n.key, n.parent, QString::fromUtf8(n.name), Category});
    }
    int pos = 0;
    for (const Item &item : items()) {
        run(QStringLiteral("insert into TiMu(TiMuID,MuLuID,RiQi,Level_TiMu,Topic,Keywords,NeiRong) "
                           "values(%s,%s,%s,%D,%s,%s,%s)"),
            {item.key, Node, "2024-03-07", 1 + pos % 3, QString::fromUtf8(item.topic), QString::fromUtf8(item.keywords),
             QString::fromUtf8(item.content)});
        const QByteArray png = PictureCodec::encodePng(bookPage(item.lines));
        connection.ExecSQL(FormatSQL(QStringLiteral("insert into TuPian(TuPianID,TiMuID,Pos,Pic) values(%s,%s,0,"),
                                     {QStringLiteral("p-%1").arg(QString::fromLatin1(item.key)), item.key})
                           + QStringLiteral("x'%1')").arg(QString::fromLatin1(png.toHex())));
        ++pos;
    }
    run(QStringLiteral("insert into JiHua(JiHuaID,MingCheng,RiQi,IDS) values(%s,%s,%s,%s)"),
        {"j1", "期中复习", "2024-04-01", "'t1','t3'"});
    run(QStringLiteral("insert into JiHua(JiHuaID,MingCheng,RiQi,IDS) values(%s,%s,%s,%s)"),
        {"j2", "错题重做", "2024-04-08", "'t2'"});
    connection.Close();

    QFile settings(folder + QStringLiteral("Zorvent_Config.ini"));
    if (settings.open(QIODevice::WriteOnly | QIODevice::Text)) {
        settings.write(QStringLiteral("[Const]\nCurFenLeiID=%1\nCurMuLuID=%2\n").arg(Category, Node).toUtf8());
    }
}

void settle(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// What the screen shows of a window, its frame included.
QImage shot(const QWidget *window)
{
    const QRect frame = window->frameGeometry();
    return window->screen()->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height()).toImage();
}

class PictureMaker
{
public:
    explicit PictureMaker(QString folder)
        : m_folder(std::move(folder))
    {
    }

    void save(const QImage &image, const char *name)
    {
        const QString file = m_folder + QLatin1Char('/') + QString::fromLatin1(name) + QStringLiteral(".png");
        if (image.isNull() || !image.save(file))
            std::fprintf(stderr, "could not make %s\n", qPrintable(file));
        else
            std::printf("made %s\n", qPrintable(file));
    }

    // Runs `open`, which shows a modal window; the window is made ready by `prepare`, taken as `name` and
    // closed.
    void modal(const char *name, const std::function<void()> &open,
               const std::function<void(QWidget *)> &prepare = {})
    {
        QTimer::singleShot(1500, [this, name, prepare] {
            QWidget *dialog = QApplication::activeModalWidget();
            if (!dialog) {
                std::fprintf(stderr, "no window for %s\n", name);
                return;
            }
            if (prepare) {
                prepare(dialog);
                settle(500);
            }
            save(shot(dialog), name);
            dialog->close();
        });
        open();
        settle(300);
    }

    void run(TfrmZorventMain &w)
    {
        settle(1500);
        ItemListPage *list = w.listPage;
        DataGrid *grid = w.grdTiLuList;
        const auto checkSome = [grid, list] { grid->model()->setValues(list->grdColSel, {0, 2, 3}, 1); };
        checkSome();
        grid->setFocusedDisplayRow(1);
        // On a small screen the date needs a wider column, as a learner would drag it.
        QHeaderView *header = grid->header();
        const int date = list->bandViewTiMuListRiQi->index();
        header->resizeSection(date, header->fontMetrics().horizontalAdvance(QStringLiteral("2024-03-07")) + 16);
        settle(500);
        save(shot(&w), "list");

        // An item opened for editing, its picture in sight, beside the tool panel.
        grid->setFocusedDisplayRow(0);
        list->EditCurItem();
        settle(500);
        if (TfraCaptureItem *item = w.myCapture->CurItem())
            item->splitCaptureItem->OpenSplitter();
        settle(1000);
        save(shot(&w), "capture");
        QWidget *tools = w.layoutCtrlCaptureTool;
        const QRect panel(tools->mapToGlobal(QPoint()), tools->size());
        save(tools->screen()->grabWindow(0, panel.x(), panel.y(), panel.width(), panel.height()).toImage(), "tools");
        // Closing would ask about the item still open; it was only opened to be seen.
        while (w.pcCapture->count() > 0)
            delete w.pcCapture->widget(0);

        // The player on the checked items, the first one shown whole.
        w.rbnMain->setCurrentIndex(0);
        checkSome();
        modal("player", [list] { list->actPlay_Sel->trigger(); },
              [](QWidget *dialog) {
                  if (auto *player = qobject_cast<TfrmPlayContent *>(dialog))
                      player->btnNextClick();
              });

        // The catalogue picker of "更换所选 内容目录"; it moves the window's catalogue, which then goes back.
        checkSome();
        modal("catalogue", [list] { list->actBatch_ChangeMuLu->trigger(); });
        w.fraNav_Main->setCurMuLuID(Node);

        w.rbnMain->applicationButton()->click();
        settle(1000);
        save(shot(&w), "backstage");
        w.bgViewMain->closeUp();
    }

private:
    QString m_folder;
};

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2 || qEnvironmentVariableIsEmpty("ZORVENT_HOME")) {
        std::fprintf(stderr, "usage: ZORVENT_HOME=<program folder copy> helppictures <picture folder>\n");
        return 2;
    }
    const QString pictures = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(pictures);

    UDevExpressToChinese();
    ZorventApplication app(argc, argv);
    InstallQtChineseTranslations(app);
    // The program would set the date format and start again; here it is set beforehand.
    ShortDateFormat::write(QString::fromLatin1(DateFormatStr));
    QString folder = qEnvironmentVariable("ZORVENT_HOME");
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    fillProgramFolder(folder);

    PictureMaker maker(pictures);
    QTimer waiting;
    QObject::connect(&waiting, &QTimer::timeout, [&] {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            auto *window = qobject_cast<TfrmZorventMain *>(widget);
            if (!window || !window->isVisible())
                continue;
            waiting.stop();
            maker.run(*window);
            window->close();
            return;
        }
    });
    waiting.start(200);
    return RunProgramBlock(app);
}
