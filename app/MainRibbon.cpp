/*
 * Builds the main window's ribbon and sets the window's command members. Each command is made with
 * its object name, caption and tag, gets a picture from the data module's image lists, and is
 * placed as a large or small button or as an entry of a drop-down command. The first tab also
 * takes the list page's own actions, so the list page must exist before this runs. The link and
 * skin tables are indexed by button tag; they serve both the buttons built here and the LinkEntry
 * and SkinFile lookups that map a button's tag back to its entry or file.
 */
#include "app/MainRibbon.h"

#include "app/Commands.h"
#include "app/ItemListPage.h"
#include "app/uZorventMain.h"
#include "components/widgets/TcxImageList.h"
#include "components/widgets/TdxSkinController.h"
#include "components/widgets/ribbon/BackstageView.h"
#include "components/widgets/ribbon/Ribbon.h"
#include "store/udmMain.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>

#include <iterator>

namespace {

// Without the data module the ribbon is still built, only with empty pictures; smallIcon below
// does the same.
QIcon largeIcon(int glyph)
{
    return dmMain ? dmMain->imgLstLarge->icon(glyph) : QIcon();
}

QIcon smallIcon(int glyph)
{
    return dmMain ? dmMain->imgLstSmall->icon(glyph) : QIcon();
}

// A command of the ribbon with its large picture.
QAction *largeCommand(QWidget *window, const char *name, const QString &caption, int glyph)
{
    QAction *action = newCommand(window, QString::fromLatin1(name), caption);
    action->setIcon(largeIcon(glyph));
    return action;
}

// A command of the ribbon that only opens a menu of other commands.
QAction *menuCommand(QWidget *owner, const QString &caption, int glyph, const QList<QAction *> &entries)
{
    // The drop-down command only carries the menu: nothing is connected to its own trigger here.
    // The menu and the action are owned by `owner`, while the entries keep their own owners, so
    // the same action can stand in this menu and elsewhere.
    auto *action = new QAction(largeIcon(glyph), caption, owner);
    auto *menu = new QMenu(owner);
    menu->addActions(entries);
    action->setMenu(menu);
    return action;
}

// The link buttons of tab 2 by tag: caption, picture and entry. Tags 0 and 1 stand in the first group.
struct LinkEntry {
    const char *caption;
    int glyph;
    const char *entry;
};
// The index in this table is the button's tag. The loop in buildMainRibbon gives the button at
// index 4 tag 4, and LinkEntry(4) returns that same row's entry.
const LinkEntry Links[] = {
    {"软件简介", TcxImageList::Introduction, "intro.mht"},
    {"背诵方法", TcxImageList::Guide, "study-method.mht"},
    {"错题整理", TcxImageList::Edit, "mistakes.mht"},
    {"复习计划", TcxImageList::Plan, "review-plan.mht"},
    {"视频公开课", TcxImageList::Video, "http://open.163.com/"},
    {"联系我们", TcxImageList::Contact, "contact.mht"},
    {"中国大学MOOC", TcxImageList::WebSite, "http://www.icourse163.org/"},
};

// The skins of the four skin buttons, by tag.
const char *const SkinFiles[] = {"Office2010Blue.skinres", "Office2010Silver.skinres", "Office2010Black.skinres",
                                 "Caramel.skinres"};

void addListCommands(TfrmZorventMain &w, RibbonTab *tab)
{
    // Tag 1 stands for the checked items and 0 for all of the list, the same split the list page's
    // play and plan commands use.
    w.actExport_Sel = newCommand(&w, QStringLiteral("actExport_Sel"), QStringLiteral("所选项（勾选）"), 1,
                                 QKeySequence(QStringLiteral("Ctrl+E")));
    w.actExport_All = newCommand(&w, QStringLiteral("actExport_All"), QStringLiteral("所有项（列表）"), 0,
                                 QKeySequence(QStringLiteral("Ctrl+Alt+E")));

    // The list page's actions are read and changed here, so the page must already be built.
    ItemListPage *l = w.listPage;
    RibbonGroup *output = tab->addGroup(QStringLiteral("背诵与输出"));
    output->addLargeAction(menuCommand(&w, QStringLiteral("输出内容 到Word"), TcxImageList::Export,
                                       {w.actExport_Sel, w.actExport_All}));
    output->addLargeAction(menuCommand(&w, QStringLiteral("播放 背诵内容"), TcxImageList::Play,
                                       {l->actPlay_Sel, l->actPlay_All}));
    output->addLargeAction(menuCommand(&w, QStringLiteral("保存到 复习计划"), TcxImageList::Plan,
                                       {l->actJiHua_SaveSel, l->actJiHua_SaveAll}));

    // The pictures go on the list page's actions themselves, so every place that shows these
    // actions shows the same picture. Large pictures are for the big buttons, small ones for the
    // three small buttons.
    const struct {
        QAction *action;
        int glyph;
        bool large;
    } pictures[] = {
        {l->actBatch_ChangeKeyWords, TcxImageList::Keywords, true}, {l->actBatch_ChangeMuLu, TcxImageList::MoveToNode, true},
        {l->actBatch_Edit, TcxImageList::Edit, true},               {l->actBatch_Delete, TcxImageList::Delete, true},
        {l->actAll_Sel, TcxImageList::SelectAll, false},            {l->actAll_UnSel, TcxImageList::SelectNone, false},
        {l->actBatch_Save, TcxImageList::Save, false},
    };
    for (const auto &p : pictures)
        p.action->setIcon(p.large ? largeIcon(p.glyph) : smallIcon(p.glyph));
    RibbonGroup *batch = tab->addGroup(QStringLiteral("批量处理"));
    batch->addLargeAction(l->actBatch_ChangeKeyWords);
    batch->addLargeAction(l->actBatch_ChangeMuLu);
    // The ribbon button reads "编辑所选内容"; the menus keep the action's own caption.
    auto *editSelected = new QAction(l->actBatch_Edit->icon(), QStringLiteral("编辑所选内容"), &w);
    // Forwarding the trigger keeps the list page's handler the only one. The icon is copied once,
    // when the action is made, which is why the pictures have to be set above first.
    QObject::connect(editSelected, &QAction::triggered, l->actBatch_Edit, &QAction::trigger);
    batch->addLargeAction(editSelected);
    batch->addLargeAction(l->actBatch_Delete);
    batch->addSmallAction(l->actAll_Sel);
    batch->addSmallAction(l->actAll_UnSel);
    batch->addSmallAction(l->actBatch_Save);
}

} // namespace

int LinkCount()
{
    return int(std::size(Links));
}

QString LinkEntry(int tag)
{
    // Out-of-range tags give an empty string. With the seven entries, tag 7 or tag -1 returns
    // empty.
    return tag >= 0 && tag < LinkCount() ? QString::fromUtf8(Links[tag].entry) : QString();
}

QString SkinFile(int tag)
{
    // Only tags 0 to 3 have a skin file; any other tag gives an empty string.
    return tag >= 0 && tag < int(std::size(SkinFiles)) ? QString::fromLatin1(SkinFiles[tag]) : QString();
}

void buildMainRibbon(TfrmZorventMain &w)
{
    w.rbnMain = new Ribbon(&w);
    w.rbnMain->setObjectName(QStringLiteral("rbnMain"));
    w.rbnMain->setApplicationButtonText(QStringLiteral("数据备份、还原、帮助"));
    // setMenuWidget puts the ribbon where the window's menu bar would go, and the window takes
    // ownership of it.
    w.setMenuWidget(w.rbnMain);

    // Tab 0: the list's commands.
    w.rbnTabTopic = w.rbnMain->addTab(QStringLiteral("显示与输出背诵内容"));
    w.rbnTabTopic->setObjectName(QStringLiteral("rbnTabTopic"));
    // The order of addTab calls sets the tab numbers: list commands first, capture second, links
    // third.
    addListCommands(w, w.rbnTabTopic);

    // Tab 1: capturing and editing.
    w.rbnTabCapture = w.rbnMain->addTab(QStringLiteral("录入背诵内容"));
    w.rbnTabCapture->setObjectName(QStringLiteral("rbnTabCapture"));
    w.actInput_Blank = largeCommand(&w, "actInput_Blank", QStringLiteral("添加 空白项"), TcxImageList::NewItem);
    // Tags 0 to 3 tell the four capture commands apart. The key names in the captions are text
    // only: no key sequence is passed to newCommand here.
    w.actCapture_TiMu = newCommand(&w, QStringLiteral("actCapture_TiMu"), QStringLiteral("截取新内容(F2)"), 0);
    w.actCapture_Annex = newCommand(&w, QStringLiteral("actCapture_Annex"), QStringLiteral("附加到当前内容（独立图片）(F3)"), 1);
    w.actCapture_CTiMu = newCommand(&w, QStringLiteral("actCapture_CTiMu"), QStringLiteral("附加到当前图片(Ctrl+F2)"), 2);
    w.actCapture_Replace_CurImg = newCommand(&w, QStringLiteral("actCapture_Replace_CurImg"), QStringLiteral("取代当前图片(F5)"), 3);
    w.actOCR = largeCommand(&w, "actOCR", QStringLiteral("文字识别"), TcxImageList::Recognise);
    RibbonGroup *input = w.rbnTabCapture->addGroup(QStringLiteral("录入操作"));
    input->addLargeAction(w.actInput_Blank);
    input->addLargeAction(menuCommand(&w, QStringLiteral("截取内容"), TcxImageList::Capture,
                                      {w.actCapture_TiMu, w.actCapture_Annex, w.actCapture_CTiMu, w.actCapture_Replace_CurImg}));
    w.barItemMiniMainForm = new QCheckBox(QStringLiteral("截取题目时最小化窗口"));
    w.barItemMiniMainForm->setObjectName(QStringLiteral("barItemMiniMainForm"));
    w.barItemMiniMainForm->setChecked(true);
    w.barItemShowEverytime = new QCheckBox(QStringLiteral("每次完成截题显示结果"));
    w.barItemShowEverytime->setObjectName(QStringLiteral("barItemShowEverytime"));
    w.barItemShowEverytime->setChecked(false);
    input->addSmallWidget(w.barItemMiniMainForm);
    input->addSmallWidget(w.barItemShowEverytime);
    input->addLargeAction(w.actOCR);

    w.actCR_SaveAll = largeCommand(&w, "actCR_SaveAll", QStringLiteral("保存 全部内容"), TcxImageList::SaveAll);
    w.actCR_SaveCur = largeCommand(&w, "actCR_SaveCur", QStringLiteral("保存 当前内容"), TcxImageList::Save);
    w.actCR_ClearAll = largeCommand(&w, "actCR_ClearAll", QStringLiteral("清空 所有内容"), TcxImageList::ClearAll);
    w.actCR_RemoveCur = largeCommand(&w, "actCR_RemoveCur", QStringLiteral("移除 当前内容"), TcxImageList::Remove);
    RibbonGroup *handling = w.rbnTabCapture->addGroup(QStringLiteral("录入内容处理"));
    for (QAction *action : {w.actCR_SaveAll, w.actCR_SaveCur, w.actCR_ClearAll, w.actCR_RemoveCur})
        handling->addLargeAction(action);

    // Tag 0 adds the opened picture to the current item and tag 1 makes a new item, as the
    // captions say.
    w.actOpen_Add = newCommand(&w, QStringLiteral("actOpen_Add"), QStringLiteral("添加到当前项"), 0);
    w.actOpen_New = newCommand(&w, QStringLiteral("actOpen_New"), QStringLiteral("生成新项"), 1);
    w.actImg_SaveAs = largeCommand(&w, "actImg_SaveAs", QStringLiteral("另存图片"), TcxImageList::SavePicture);
    RibbonGroup *pictures = w.rbnTabCapture->addGroup(QStringLiteral("使用现有照片"));
    pictures->addLargeAction(menuCommand(&w, QStringLiteral("打开 现有照片"), TcxImageList::OpenPicture,
                                         {w.actOpen_Add, w.actOpen_New}));
    pictures->addLargeAction(w.actImg_SaveAs);

    // Tab 2: the link pages, two groups.
    w.rbnTabQuelmar = w.rbnMain->addTab(QStringLiteral("学习资源"));
    w.rbnTabQuelmar->setObjectName(QStringLiteral("rbnTabQuelmar"));
    RibbonGroup *about = w.rbnTabQuelmar->addGroup(QStringLiteral("入门"));
    RibbonGroup *guides = w.rbnTabQuelmar->addGroup(QStringLiteral("学习指南"));
    // Tags 0 and 1 go into the first group and the rest into the second. The buttons are appended
    // to lnkButtons in tag order.
    for (int tag = 0; tag < int(std::size(Links)); ++tag) {
        QAction *link = newCommand(&w, QStringLiteral("btnLink%1").arg(tag), QString::fromUtf8(Links[tag].caption), tag);
        link->setIcon(largeIcon(Links[tag].glyph));
        w.lnkButtons.append(link);
        (tag < 2 ? about : guides)->addLargeAction(link);
    }

    // The quick access bar "快捷栏".
    w.btnBlue = newCommand(&w, QStringLiteral("btnBlue"), QStringLiteral("蓝色"), 0);
    w.btnSilver = newCommand(&w, QStringLiteral("btnSilver"), QStringLiteral("银色"), 1);
    w.btnBlack = newCommand(&w, QStringLiteral("btnBlack"), QStringLiteral("黑色"), 2);
    w.btnCaramel = newCommand(&w, QStringLiteral("btnCaramel"), QStringLiteral("棕色"), 3);
    w.btnDBOptimise = newCommand(&w, QStringLiteral("btnDBOptimise"), QStringLiteral("优化数据库"));
    w.btnDBOptimise->setIcon(smallIcon(TcxImageList::Optimise));
    w.actData_Backup = newCommand(&w, QStringLiteral("actData_Backup"), QStringLiteral("数据备份"));
    w.actData_Backup->setIcon(smallIcon(TcxImageList::Backup));
    w.actData_Restore = newCommand(&w, QStringLiteral("actData_Restore"), QStringLiteral("数据还原"));
    w.actData_Restore->setIcon(smallIcon(TcxImageList::Restore));
    w.btnCustomHotKey = newCommand(&w, QStringLiteral("btnCustomHotKey"), QStringLiteral("自定义快捷键"));
    w.btnCustomHotKey->setIcon(smallIcon(TcxImageList::HotKey));
    for (QAction *skin : {w.btnBlue, w.btnSilver, w.btnBlack, w.btnCaramel}) {
        // Tag(skin) picks the skin file: btnBlack, with tag 2, gets the third entry of SkinFiles.
        // A null swatch falls back to the generic skin picture.
        const QIcon swatch = TdxSkinController::Swatch(AppPath + QStringLiteral("Custom/") + SkinFile(Tag(skin)));
        skin->setIcon(swatch.isNull() ? smallIcon(TcxImageList::Skin) : swatch);
        w.rbnMain->addQuickAccessAction(skin);
    }
    for (QAction *action : {w.btnDBOptimise, w.actData_Backup, w.actData_Restore})
        w.rbnMain->addQuickAccessAction(action);
    // Read-only and disabled, the field only shows its text, beside the hot-key button that
    // follows it in the bar.
    w.edtCustomHotKey = new QLineEdit(QStringLiteral("自定义快捷键"));
    w.edtCustomHotKey->setObjectName(QStringLiteral("edtCustomHotKey"));
    w.edtCustomHotKey->setReadOnly(true);
    w.edtCustomHotKey->setEnabled(false);
    w.rbnMain->addQuickAccessWidget(w.edtCustomHotKey);
    w.rbnMain->addQuickAccessAction(w.btnCustomHotKey);
}
