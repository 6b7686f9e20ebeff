// The main window as the learner sees it, in each of the four skins, at two window sizes and at display
// scales 1, 1.5 and 2: nothing of the ribbon, the quick access bar or the tool panel is cut off or squeezed.
//
// With ZORVENT_SCREENSHOTS set to a folder, the pictures are written there to be looked at.

#include "app/CaptureToolPanel.h"
#include "app/ItemListPage.h"
#include "app/uZorventMain.h"
#include "components/widgets/ribbon/BackstageView.h"
#include "components/widgets/grid/CardView.h"
#include "components/widgets/grid/DataGrid.h"
#include "components/widgets/grid/GridColumn.h"
#include "components/widgets/picture/PictureModel.h"
#include "components/widgets/ribbon/Ribbon.h"
#include "components/widgets/picture/TImageEnVect.h"
#include "components/widgets/TRichViewEdit.h"
#include "components/widgets/TRzPageControl.h"
#include "components/widgets/TWebBrowser.h"
#include "components/widgets/TcxSplitter.h"
#include "editing/uCLS_Capture.h"
#include "editing/ufraCaptureItem.h"
#include "store/uPublic_Progress.h"
#include "store/udmMain.h"
#include "support/Contrast.h"
#include "support/ItemDatabaseFixture.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QToolButton>

namespace {

// The same skin files as the housekeeping tests, in the same order; the swatch test indexes the
// buttons by this order.
const char *const Skins[] = {"Office2010Blue.skinres", "Office2010Silver.skinres", "Office2010Black.skinres",
                             "Caramel.skinres"};

class MainWindowLook : public ItemDatabaseTest
{
protected:
    void SetUp() override
    {
        ItemDatabaseTest::SetUp();
        // For each skin, the .skinres file and the .svg swatch of the same base name are copied;
        // completeBaseName of "Caramel.skinres" gives "Caramel.svg". Only the help and intro pages
        // are copied besides them.
        QDir().mkpath(home.file(QStringLiteral("Custom")));
        for (const char *skin : Skins) {
            const QString name = QString::fromLatin1(skin);
            const QString swatch = QFileInfo(name).completeBaseName() + QStringLiteral(".svg");
            for (const QString &file : {name, swatch})
                QFile::copy(QStringLiteral(ZORVENT_PROGRAM_DIR "/Custom/") + file, home.file(QStringLiteral("Custom/") + file));
        }
        for (const char *page : {"help.mht", "intro.mht"}) {
            const QString name = QString::fromLatin1(page);
            QFile::copy(QStringLiteral(ZORVENT_PROGRAM_DIR "/Custom/") + name, home.file(QStringLiteral("Custom/") + name));
        }
        savedPalette = QApplication::palette();
        savedStyleSheet = qApp->styleSheet();
        fillDatabase();
    }

    void TearDown() override
    {
        ItemDatabaseTest::TearDown();
        QApplication::setPalette(savedPalette);
        qApp->setStyleSheet(savedStyleSheet);
    }

    void fillDatabase()
    {
        addCategory(QStringLiteral("c1"), QStringLiteral("高中数学"));
        addCategory(QStringLiteral("c2"), QStringLiteral("英语词汇"));
        addNode(QStringLiteral("n1"), QStringLiteral("c1"), QStringLiteral("函数与导数"));
        addNode(QStringLiteral("n2"), QStringLiteral("c1"), QStringLiteral("立体几何"));
        addNode(QStringLiteral("n3"), QStringLiteral("c1"), QStringLiteral("概率统计"));
        const QStringList topics = {"函数的单调性与导数", "导数的几何意义", "复合函数求导", "极值与最值",
                                    "定积分的概念", "微积分基本定理", "函数零点的判定"};
        // 28 items under n1 with keys t00 to t27 (i=5 gives "t05"). Their topics cycle through the
        // 7 texts with the number i+1 appended, so i=2 gets the third text and number 3, which the
        // card test expects at display row 2.
        for (int i = 0; i < 28; ++i) {
            addItem(QStringLiteral("t%1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("n1"),
                    topics[i % topics.size()] + QStringLiteral("（第%1题）").arg(i + 1));
        }
        // Every item gets the same keywords and level, so those columns hold text in the list
        // pictures.
        RunSQL(QStringLiteral("update TiMu set Keywords='导数,单调性', Level_TiMu=2"));
        RunSQL(QStringLiteral("insert into JiHua(JiHuaID,MingCheng,RiQi,IDS) values('p1','期中复习','2013-03-07','''t01''')"));
        RunSQL(QStringLiteral("insert into JiHua(JiHuaID,MingCheng,RiQi,IDS) values('p2','错题重做','2013-04-11','')"));
        IniOptions->setConstCurFenLeiID(QStringLiteral("c1"));
        IniOptions->setConstCurMuLuID(QStringLiteral("n1"));
    }

    // Two items being edited, the first with a picture in sight, as after a capture.
    static void addItemTabs(TfrmZorventMain &w)
    {
        // Two editor tabs with empty keys. Only the first gets a 640x360 picture with text drawn
        // on it and its splitter opened, and that first tab is made current.
        for (int i = 0; i < 2; ++i) {
            TfraCaptureItem *item = w.myCapture->CreateCaptureItem(QString());
            item->setTopic(QStringLiteral("函数的单调性与导数"));
            if (i == 0) {
                TImageEnVect *view = item->AddImg();
                QImage picture(640, 360, QImage::Format_RGB32);
                picture.fill(Qt::white);
                QPainter p(&picture);
                p.setFont(QFont(QStringLiteral("Noto Sans CJK SC"), 22));
                p.drawText(QRect(20, 20, 600, 320), Qt::TextWordWrap,
                           QStringLiteral("例1 已知函数 f(x) = x³ − 3x，求 f(x) 的单调区间与极值。"));
                view->Picture()->setImage(picture);
                item->splitCaptureItem->OpenSplitter();
            }
        }
        w.pcCapture->setCurrentIndex(0);
    }

    // The window drawn as a screen of the given scale would show it.
    static QImage picture(QWidget &w, qreal scale)
    {
        // The pixmap has the window's size times the scale, with its device pixel ratio set, so
        // render draws in window coordinates at that density. For example, 1280x800 at 1.5 gives a
        // 1920x1200 image. Areas nothing paints stay transparent.
        QPixmap pixmap(w.size() * scale);
        pixmap.setDevicePixelRatio(scale);
        pixmap.fill(Qt::transparent);
        w.render(&pixmap);
        return pixmap.toImage();
    }

    void keep(const QImage &image, const QString &name)
    {
        // Does nothing unless ZORVENT_SCREENSHOTS names a folder. A picture that cannot be saved
        // there fails the test.
        const QString folder = qEnvironmentVariable("ZORVENT_SCREENSHOTS");
        if (folder.isEmpty())
            return;
        QDir().mkpath(folder);
        EXPECT_TRUE(image.save(folder + QLatin1Char('/') + name + QStringLiteral(".png"))) << name.toStdString();
    }

    QPalette savedPalette;
    QString savedStyleSheet;
};

// Everything of the ribbon that shows lies inside it, at its full size, and every caption fits its button.
void expectRibbonWhole(TfrmZorventMain &w, const QString &where)
{
    // Each tab's right edge must lie within the ribbon's width. Each visible RibbonButton, mapped
    // to ribbon coordinates, must lie inside the ribbon, be at least its size hint in both
    // directions, and have every caption line strictly narrower than the button.
    Ribbon *ribbon = w.rbnMain;
    for (int i = 0; i < ribbon->count(); ++i)
        EXPECT_LE(ribbon->tabRect(i).right(), ribbon->width()) << where.toStdString() << " tab " << i;
    for (RibbonButton *button : ribbon->findChildren<RibbonButton *>()) {
        if (!button->isVisible())
            continue;
        const QRect inRibbon(button->mapTo(ribbon, QPoint()), button->size());
        const std::string name = (where + QLatin1Char(' ') + button->text()).toStdString();
        EXPECT_TRUE(ribbon->rect().contains(inRibbon)) << name;
        EXPECT_GE(button->width(), button->sizeHint().width()) << name;
        EXPECT_GE(button->height(), button->sizeHint().height()) << name;
        const QFontMetrics fm(button->font());
        for (const QString &line : button->captionLines())
            EXPECT_LT(fm.horizontalAdvance(line), button->width()) << name;
    }
    QWidget *bar = ribbon->quickAccessBar();
    for (QWidget *item : bar->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (item->isVisible()) {
            // Mapping the point (width, 0) gives the item's right edge in ribbon coordinates; it
            // must not pass the ribbon's right edge.
            EXPECT_LE(item->mapTo(ribbon, QPoint(item->width(), 0)).x(), ribbon->width()) << where.toStdString();
        }
    }
}

void expectToolPanelWhole(TfrmZorventMain &w, const QString &where)
{
    CaptureToolPanel *panel = w.layoutCtrlCaptureTool;
    // Each tool from tag 0 to ToolCount-1 must be visible, at least its hinted width, and lie
    // within the panel's rectangle.
    for (int tag = 0; tag < CaptureToolPanel::ToolCount; ++tag) {
        QToolButton *button = panel->button(tag);
        const std::string name = (where + QLatin1Char(' ') + button->text()).toStdString();
        EXPECT_TRUE(button->isVisible()) << name;
        EXPECT_GE(button->width(), button->sizeHint().width()) << name;
        EXPECT_TRUE(panel->rect().contains(QRect(button->pos(), button->size()))) << name;
    }
}

} // namespace

TEST_F(MainWindowLook, EverySkinAtBothSizesShowsTheWholeRibbonAndToolPanel)
{
    TfrmZorventMain w;
    w.show();
    QTest::qWait(20);
    addItemTabs(w);
    // Every skin is tried at both sizes on ribbon tabs 0 and 1, and tab 1 also checks the tool
    // panel. Each view is drawn at scales 1, 1.5 and 2. The size assert confirms the window really
    // took the requested size before anything is measured.
    const QSize sizes[] = {{1280, 800}, {1920, 1080}};
    for (const char *skin : Skins) {
        ApplySkin(QString::fromLatin1(skin));
        // The text before the first '.' gives the picture names their skin, for example "Caramel"
        // from "Caramel.skinres".
        const QString skinName = QString::fromLatin1(skin).section(QLatin1Char('.'), 0, 0);
        for (const QSize &size : sizes) {
            w.resize(size);
            const QString base = QStringLiteral("%1-%2x%3").arg(skinName).arg(size.width()).arg(size.height());
            for (int tab = 0; tab < 2; ++tab) {
                w.rbnMain->setCurrentIndex(tab);
                QApplication::processEvents();
                ASSERT_EQ(w.size(), size);
                expectRibbonWhole(w, base + QStringLiteral(" tab %1").arg(tab));
                if (tab == 1)
                    expectToolPanelWhole(w, base);
                for (qreal scale : {1.0, 1.5, 2.0}) {
                    const QImage image = picture(w, scale);
                    EXPECT_EQ(image.size(), size * scale);
                    keep(image, QStringLiteral("%1-scale%2-%3").arg(base).arg(scale).arg(tab == 0 ? "list" : "capture"));
                }
            }
            // The review plans and the categories in the navigation.
            w.rbnMain->setCurrentIndex(0);
            // The ribbon returns to tab 0 before the navigation pages are shown. Afterwards the
            // navigation goes back to tsMuLu and the backstage view is opened and closed again, so
            // the next size starts from the same state.
            for (QWidget *navigation : {w.tsJiHua, w.tsMulti_FenLei_MuLu}) {
                w.pcNav->setCurrentWidget(navigation);
                QApplication::processEvents();
                for (qreal scale : {1.0, 2.0})
                    keep(picture(w, scale), QStringLiteral("%1-scale%2-%3").arg(base).arg(int(scale)).arg(navigation->objectName()));
            }
            w.pcNav->setCurrentWidget(w.tsMuLu);
            w.rbnMain->applicationButton()->click();
            QApplication::processEvents();
            ASSERT_TRUE(w.bgViewMain->isVisible());
            for (qreal scale : {1.0, 2.0})
                keep(picture(w, scale), QStringLiteral("%1-scale%2-backstage").arg(base).arg(int(scale)));
            w.bgViewMain->closeUp();
        }
    }
}

// A learner who picks "银色" sees the look change: its ribbon and window are a silver grey, apart from the
// light blue of "蓝色". Each skin button shows a swatch of its own skin's colours.
TEST_F(MainWindowLook, EachSkinLooksItsOwnAndItsButtonShowsItsColours)
{
    TfrmZorventMain w;
    w.show();
    w.resize(1280, 800);
    QTest::qWait(20);
    QHash<QString, QColor> ribbons, windows;
    for (const char *skin : Skins) {
        ApplySkin(QString::fromLatin1(skin));
        QApplication::processEvents();
        const QString name = QString::fromLatin1(skin).section(QLatin1Char('.'), 0, 0);
        // The ribbon's panel beside its last group, and the window's face below the navigation's tabs.
        const QImage ribbon = w.rbnMain->grab().toImage();
        // The ribbon is sampled 20 pixels from its right and 30 from its bottom; the window colour
        // is taken from the palette.
        ribbons[name] = ribbon.pixelColor(ribbon.width() - 20, ribbon.height() - 30);
        windows[name] = w.palette().color(QPalette::Window);
    }
    // The sum of channel differences: (200,200,200) against (190,210,230) gives 10+10+30=50.
    const auto distance = [](const QColor &a, const QColor &b) {
        return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
    };
    // In both the ribbon and the window, the silver skin must be nearly without saturation (below
    // 0.08), below full brightness (value below 0.92), and at least 30 away from the blue skin.
    for (const QHash<QString, QColor> &colours : {ribbons, windows}) {
        const QColor silver = colours.value(QStringLiteral("Office2010Silver"));
        EXPECT_LT(silver.hsvSaturationF(), 0.08) << silver.name().toStdString();
        EXPECT_LT(silver.valueF(), 0.92) << silver.name().toStdString();
        EXPECT_GE(distance(silver, colours.value(QStringLiteral("Office2010Blue"))), 30) << silver.name().toStdString();
    }

    // The swatches: a picture each, none like another, the black skin's darkest.
    QList<QAction *> buttons = {w.btnBlue, w.btnSilver, w.btnBlack, w.btnCaramel};
    // Each skin button's icon is drawn at 16x16 and converted to ARGB32, so alpha can be read the
    // same way for every swatch.
    QList<QImage> swatches;
    for (QAction *button : buttons)
        swatches.append(button->icon().pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32));
    const auto mean = [](const QImage &image) {
        qint64 r = 0, g = 0, b = 0, n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                if (c.alpha() < 200)
                    continue;
                r += c.red(), g += c.green(), b += c.blue(), ++n;
            }
        return n ? QColor(int(r / n), int(g / n), int(b / n)) : QColor();
    };
    // Every pair of swatch means must be at least 60 apart. By button order, the black swatch
    // (index 2) must have lightness below 60, the blue one (0) must have blue more than 40 above
    // red, and the silver one (1) must have saturation below 0.1.
    for (qsizetype i = 0; i < swatches.size(); ++i) {
        ASSERT_TRUE(mean(swatches[i]).isValid()) << buttons[i]->text().toStdString();
        for (qsizetype j = i + 1; j < swatches.size(); ++j)
            EXPECT_GE(distance(mean(swatches[i]), mean(swatches[j])), 60)
                << buttons[i]->text().toStdString() << " " << buttons[j]->text().toStdString();
    }
    EXPECT_LT(mean(swatches[2]).lightness(), 60);
    EXPECT_GT(mean(swatches[0]).blue(), mean(swatches[0]).red() + 40);
    EXPECT_LT(mean(swatches[1]).hsvSaturationF(), 0.1);
}

// A link page starts as far from the edges of its page as the help page does in the backstage view: its
// title as far down, its text as far in.
TEST_F(MainWindowLook, TheLinkPagesHaveTheHelpPagesMargin)
{
    TfrmZorventMain w;
    w.show();
    w.resize(1280, 800);
    QTest::qWait(20);
    // Where the first dark pixels lie from the top and from the left of a grab.
    const auto textStart = [](const QImage &image) {
        // The x and y minimums are taken separately, so they can come from different dark pixels.
        // If no pixel is darker than gray 100, the result stays at the image's width and height.
        QPoint start(image.width(), image.height());
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qGray(image.pixel(x, y)) < 100) {
                    start.setX(std::min(start.x(), x));
                    start.setY(std::min(start.y(), y));
                }
        return start;
    };
    for (const char *skin : Skins) {
        ApplySkin(QString::fromLatin1(skin));
        SCOPED_TRACE(skin);
        // Ribbon tab 2 shows the links page. Its text start is compared with that of the help
        // page's parent in the backstage view, and the view is closed again before the next skin.
        w.rbnMain->setCurrentIndex(2);
        QApplication::processEvents();
        const QPoint link = textStart(w.tsWebIntro->grab().toImage());
        w.rbnMain->applicationButton()->click();
        QApplication::processEvents();
        QWidget *helpPages = w.wbHelp->parentWidget();
        const QPoint help = textStart(helpPages->grab().toImage());
        w.bgViewMain->closeUp();
        w.rbnMain->setCurrentIndex(0);
        // Skins with a dark base colour are skipped, because dark pixels would not mark where
        // their text starts.
        if (QColor(w.palette().color(QPalette::Base)).lightness() < 128)
            continue; // the dark skin writes light text on its dark page
        EXPECT_NEAR(link.x(), help.x(), 2);
        EXPECT_NEAR(link.y(), help.y(), 2);
        EXPECT_GE(link.x(), BackstageView::PageMargin);
    }
}

// A window lower than the tool panel (a small screen, a large display scale) scrolls the panel: every button
// can be brought into sight whole, and the panel keeps its width. A window tall enough shows no scroll bar.
TEST_F(MainWindowLook, OnAShortWindowTheToolPanelScrollsInsteadOfLosingItsLastRows)
{
    // The tool panel sits in the scroll area scrCaptureTool. At 480 pixels high its vertical
    // scroll bar must show; at 800 it must not. The panel must keep at least its hinted width, and
    // the scroll area's right edge must stay within the window.
    TfrmZorventMain w;
    w.show();
    QTest::qWait(20);
    addItemTabs(w);
    w.rbnMain->setCurrentIndex(1);
    CaptureToolPanel *panel = w.layoutCtrlCaptureTool;
    auto *scroller = w.findChild<QScrollArea *>(QStringLiteral("scrCaptureTool"));
    ASSERT_NE(scroller, nullptr);
    for (const char *skin : Skins) {
        ApplySkin(QString::fromLatin1(skin));
        const QString skinName = QString::fromLatin1(skin).section(QLatin1Char('.'), 0, 0);
        for (const QSize size : {QSize(1024, 480), QSize(1280, 800)}) {
            w.resize(size);
            QApplication::processEvents();
            ASSERT_EQ(w.size(), size);
            const std::string where = QStringLiteral("%1 %2").arg(skinName).arg(size.height()).toStdString();
            const bool shorter = size.height() < 800;
            EXPECT_EQ(scroller->verticalScrollBar()->isVisible(), shorter) << where;
            EXPECT_GE(panel->width(), panel->sizeHint().width()) << where;
            EXPECT_LE(scroller->mapTo(&w, QPoint(scroller->width(), 0)).x(), w.width()) << where;
            for (int tag = 0; tag < CaptureToolPanel::ToolCount; ++tag) {
                QToolButton *button = panel->button(tag);
                // Scrolling with zero margins, then mapping the button into the viewport, shows
                // that each button can be brought fully into sight.
                scroller->ensureWidgetVisible(button, 0, 0);
                QApplication::processEvents();
                const QRect inSight(button->mapTo(scroller->viewport(), QPoint()), button->size());
                EXPECT_TRUE(scroller->viewport()->rect().contains(inSight)) << where << " " << button->text().toStdString();
            }
            scroller->verticalScrollBar()->setValue(scroller->verticalScrollBar()->maximum());
            for (qreal scale : {1.0, 2.0})
                keep(picture(w, scale), QStringLiteral("%1-%2x%3-scale%4-capture-scrolled")
                                            .arg(skinName).arg(size.width()).arg(size.height()).arg(int(scale)));
            // The scroll bar is set back to the top, so the next size and skin start unscrolled.
            scroller->verticalScrollBar()->setValue(0);
        }
    }
}

// The list and the card as they stand in the window, the links page with its ribbon tab, and the progress
// window that long commands show: readable and whole in every skin.
TEST_F(MainWindowLook, ListCardLinksAndProgressInEverySkin)
{
    TfrmZorventMain w;
    w.show();
    QTest::qWait(20);
    w.resize(1280, 800);
    TfrmPublic_Progress progress;
    for (const char *skin : Skins) {
        ApplySkin(QString::fromLatin1(skin));
        const QString skinName = QString::fromLatin1(skin).section(QLatin1Char('.'), 0, 0);
        SCOPED_TRACE(skinName.toStdString());

        w.rbnMain->setCurrentIndex(0);
        w.pcNeiRong->setCurrentWidget(w.tsDisp_List);
        w.grdTiLuList->setFocusedDisplayRow(2);
        QTest::qWait(20);
        const QPalette palette = w.grdTiLuList->tableView()->palette();
        // The list's text on its base needs a contrast ratio of at least 4.5, and highlighted text
        // on its highlight at least 3.0.
        EXPECT_GE(Contrast(palette.color(QPalette::Text), palette.color(QPalette::Base)), 4.5);
        EXPECT_GE(Contrast(palette.color(QPalette::HighlightedText), palette.color(QPalette::Highlight)), 3.0);
        const QHeaderView *header = w.grdTiLuList->header();
        for (GridColumn *column : w.grdTiLuList->columns()) {
            if (!column->isVisible())
                continue;
            // Eight pixels of each header section are set aside for padding and 16 more for a
            // filter button on filterable columns. A 100-pixel filterable section leaves 76 pixels
            // for its caption.
            const int room = header->sectionSize(column->index()) - 8 - (column->isFilterable() ? 16 : 0);
            EXPECT_LE(header->fontMetrics().horizontalAdvance(column->caption()), room) << column->caption().toStdString();
        }
        for (qreal scale : {1.0, 2.0})
            keep(picture(w, scale), QStringLiteral("%1-scale%2-list").arg(skinName).arg(int(scale)));

        w.pcNeiRong->setCurrentWidget(w.tsDisp_Single);
        QTest::qWait(20);
        // Display row 2 is the third item, so the position field must read 28 items with the third
        // current, fit its contents width less 4 pixels, and the card must show that item's topic.
        const QLineEdit *info = w.listPage->cardSingle->positionField();
        EXPECT_EQ(info->text(), QStringLiteral("共打开28条内容，当前为第3条"));
        EXPECT_LE(info->fontMetrics().horizontalAdvance(info->text()), info->contentsRect().width() - 4);
        EXPECT_TRUE(w.richEdtTiMu->toPlainText().contains(QStringLiteral("复合函数求导（第3题）"))) << "the focused item shows";
        for (qreal scale : {1.0, 2.0})
            keep(picture(w, scale), QStringLiteral("%1-scale%2-card").arg(skinName).arg(int(scale)));
        w.pcNeiRong->setCurrentWidget(w.tsDisp_List);

        w.rbnMain->setCurrentIndex(2);
        QApplication::processEvents();
        // Ribbon tab 2 also switches the main pages to the links page, whose text starts with the
        // intro title.
        EXPECT_EQ(w.pcMain->currentWidget(), w.tsWebIntro);
        expectRibbonWhole(w, skinName + QStringLiteral(" links"));
        EXPECT_TRUE(w.wbIntro->toPlainText().startsWith(QStringLiteral("软件简介")));
        for (qreal scale : {1.0, 2.0})
            keep(picture(w, scale), QStringLiteral("%1-scale%2-links").arg(skinName).arg(int(scale)));
        w.rbnMain->setCurrentIndex(0);

        for (const char *hint : {"正在输出到Word……", "正在备份数据……", "正在还原数据……", "正在优化数据库……"}) {
            // Each hint is shown with 100 steps, 40 of them taken, and must fit within its label.
            // The busy form is then drawn for the pictures.
            progress.init(QString::fromUtf8(hint), 100);
            for (int i = 0; i < 40; ++i)
                progress.StepIt();
            EXPECT_LE(progress.lblHint->fontMetrics().horizontalAdvance(progress.lblHint->text()),
                      progress.lblHint->contentsRect().width())
                << hint;
        }
        progress.InitBusy(QStringLiteral("正在优化数据库……"));
        for (qreal scale : {1.0, 2.0})
            keep(picture(progress, scale), QStringLiteral("%1-scale%2-progress").arg(skinName).arg(int(scale)));
    }
}
