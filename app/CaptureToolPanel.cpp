#include "app/CaptureToolPanel.h"

#include "components/widgets/TcxImageList.h"
#include "store/udmMain.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

struct Tool {
    const char *name;
    const char *caption;
    int glyph;
};

// By tag. The captions of 15 to 18 keep four blanks between their two characters, so that they line up
// with the four-character captions around them.
const Tool Tools[CaptureToolPanel::ToolCount] = {
    {"btnShuiPingAllItem", "水平所有项", TcxImageList::StraightenAll},
    {"btnShuiPingCurItem", "水平当前项", TcxImageList::Straighten},
    {"btnShuiPingCurImg", "水平当前图", TcxImageList::Straighten},
    {"btnPiaoBai_Param", "漂白参数", TcxImageList::BlankSettings},
    {"btnPiaoBai", "漂白所有项", TcxImageList::Blank},
    {"btnPiaoBaiCurItem", "漂白当前项", TcxImageList::Blank},
    {"btnPiaoBaiCurImg", "漂白当前图", TcxImageList::Blank},
    {"btnPiaoBai_Sel_Inverse", "漂白选区", TcxImageList::BlankSelection},
    {"btnPiaoBai_Cur", "漂白反选", TcxImageList::BlankInverse},
    {"btnCrop", "裁剪", TcxImageList::Crop},
    {"btnUndo", "撤销", TcxImageList::Undo},
    {"btnRedo", "重做", TcxImageList::Redo},
    {"btnSel_Lasso", "自由选取", TcxImageList::Lasso},
    {"btnSel_Polygon", "逐点选取", TcxImageList::Polygon},
    {"btnSel_Magic", "魔棒选取", TcxImageList::MagicWand},
    {"btnFill", "填    充", TcxImageList::Fill},
    {"btnCopySel", "拷    贝", TcxImageList::Copy},
    {"btnPasteSel", "粘    贴", TcxImageList::Paste},
    {"btnRubber", "橡    皮", TcxImageList::Eraser},
    {"btnSelect_Obj", "选取物件", TcxImageList::SelectObject},
    {"btnDel_Obj", "删除物件", TcxImageList::DeleteObject},
    {"btnDangBan", "挡板", TcxImageList::Board},
    {"btnLine", "直线", TcxImageList::Line},
    {"btnPolyLine", "折线", TcxImageList::PolyLine},
    {"btnText_Single", "插入文字", TcxImageList::Text},
    {"btnOCR", "文字识别", TcxImageList::Recognise},
};

// The rows, top to bottom: tags, -1 for the spin edit of the row's tool, an empty list for an empty row and
// {-2} for a separator.
const QList<QList<int>> Rows = {
    {0, 2}, {1, 3}, {4, 5}, {6, 7}, {8, 25}, {9, 10, 11}, {}, {-2},
    {12, 13}, {14, 15}, {16, 17}, {18, -1}, {-2},
    {19, 20}, {21, 22, 23}, {24, -1},
};

QFrame *separator(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

} // namespace

CaptureToolPanel::CaptureToolPanel(QWidget *parent)
    : QWidget(parent)
    , spinEdtRubberWidth(new QSpinBox(this))
    , spinEdtFontSize(new QSpinBox(this))
{
    setObjectName(QStringLiteral("layoutCtrlCaptureTool"));
    spinEdtRubberWidth->setObjectName(QStringLiteral("spinEdtRubberWidth"));
    spinEdtRubberWidth->setRange(1, 1000);
    spinEdtRubberWidth->setValue(3);
    spinEdtFontSize->setObjectName(QStringLiteral("spinEdtFontSize"));
    spinEdtFontSize->setRange(10, 200);
    spinEdtFontSize->setValue(16);

    const TcxImageList *icons = dmMain ? dmMain->imgLstSmall : nullptr;
    for (int tag = 0; tag < ToolCount; ++tag) {
        auto *button = new QToolButton(this);
        button->setObjectName(QString::fromLatin1(Tools[tag].name));
        button->setText(QString::fromUtf8(Tools[tag].caption));
        button->setProperty("Tag", tag);
        if (icons)
            button->setIcon(icons->icon(Tools[tag].glyph));
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        button->setAutoRaise(true);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        connect(button, &QToolButton::clicked, this, [this, tag] { emit toolClicked(tag); });
        m_buttons.append(button);
    }

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(3);
    for (const QList<int> &row : Rows) {
        if (row == QList<int>{-2}) {
            layout->addWidget(separator(this));
            continue;
        }
        auto *line = new QHBoxLayout;
        line->setSpacing(3);
        if (row.isEmpty())
            line->addSpacing(1);
        for (int tag : row) {
            if (tag >= 0) {
                line->addWidget(m_buttons[tag], 1);
                continue;
            }
            // The spin edit of the tool on this row, under its label.
            const bool eraser = row.first() == 18;
            auto *label = new QLabel(eraser ? QStringLiteral("笔触") : QStringLiteral("大小"), this);
            QSpinBox *spin = eraser ? spinEdtRubberWidth : spinEdtFontSize;
            label->setBuddy(spin);
            line->addWidget(label);
            line->addWidget(spin, 1);
        }
        layout->addLayout(line);
        if (row.isEmpty())
            layout->addSpacing(m_buttons[0]->sizeHint().height());
    }
    layout->addStretch(1);
}
