#include "app/uPlayContent.h"

#include "components/widgets/TRichViewEdit.h"
#include "platform/ChineseFonts.h"
#include "store/uCLS_TiMu.h"
#include "store/uWinPublic.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QFont>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

TfrmPlayContent::TfrmPlayContent(QWidget *owner)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("frmPlayContent"));
    setWindowTitle(QStringLiteral("播放题目（按空格键将顺序播放下一条）"));
    // A sizeable window that opens maximised. Not a tool window: some window managers refuse to maximise those.
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    QFont windowFont(ChineseFonts::SongTi);
    windowFont.setPixelSize(13);
    setFont(windowFont);

    btnPrior = new QPushButton(QStringLiteral("前一条（Backspace）"), this);
    btnPrior->setObjectName(QStringLiteral("btnPrior"));
    btnNext = new QPushButton(QStringLiteral("后一条（Space）"), this);
    btnNext->setObjectName(QStringLiteral("btnNext"));

    actReplay = new QAction(QStringLiteral("重播（Ctrl+R）"), this);
    actReplay->setObjectName(QStringLiteral("actReplay"));
    actReplay->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
    actReplay->setShortcutContext(Qt::WindowShortcut);
    addAction(actReplay);
    btnReplay = new QPushButton(actReplay->text(), this);
    btnReplay->setObjectName(QStringLiteral("btnReplay"));

    // Enter on a focused button clicks that button only; no button of this window is the default one.
    for (QPushButton *button : {btnPrior, btnNext, btnReplay})
        button->setAutoDefault(false);

    auto *bvlButtons = new QFrame(this);
    bvlButtons->setObjectName(QStringLiteral("bvlButtons"));
    bvlButtons->setFrameShape(QFrame::VLine);
    bvlButtons->setFrameShadow(QFrame::Sunken);

    rbEntire = new QRadioButton(QStringLiteral("整题浏览模式"), this);
    rbEntire->setObjectName(QStringLiteral("rbEntire"));
    rbPart = new QRadioButton(QStringLiteral("测试模式"), this);
    rbPart->setObjectName(QStringLiteral("rbPart"));
    grpMode = new QButtonGroup(this);
    grpMode->addButton(rbEntire, 0);
    grpMode->addButton(rbPart, 1);
    rbPart->setChecked(true);

    bvlTop = new QFrame(this);
    bvlTop->setObjectName(QStringLiteral("bvlTop"));
    bvlTop->setFrameShape(QFrame::HLine);
    bvlTop->setFrameShadow(QFrame::Sunken);

    richEdtStage = new TRichViewEdit(this);
    richEdtStage->setObjectName(QStringLiteral("richEdtStage"));
    richEdtStage->setFrameShape(QFrame::NoFrame);
    // The stage keeps its width whatever the window's, so a picture's size does not depend on the screen;
    // only a window narrower than the stage narrows it, so that nothing of an item is cut off on the right.
    richEdtStage->setFixedWidth(StageWidth);
    richEdtStage->setReadOnly(true);

    auto *buttonRow = new QHBoxLayout;
    buttonRow->addStretch(1);
    buttonRow->addWidget(btnPrior);
    buttonRow->addWidget(btnNext);
    buttonRow->addWidget(btnReplay);
    buttonRow->addSpacing(8);
    buttonRow->addWidget(bvlButtons);
    buttonRow->addSpacing(8);
    buttonRow->addWidget(rbEntire);
    buttonRow->addWidget(rbPart);
    buttonRow->addStretch(1);

    auto *stageRow = new QHBoxLayout;
    stageRow->setContentsMargins(0, 0, 0, 0);
    stageRow->addStretch(1);
    stageRow->addWidget(richEdtStage);
    stageRow->addStretch(1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 6, 0, 0);
    layout->setSpacing(6);
    layout->addLayout(buttonRow);
    layout->addWidget(bvlTop);
    layout->addLayout(stageRow, 1);

    connect(btnNext, &QPushButton::clicked, this, [this] { RunGuarded([this] { btnNextClick(); }); });
    connect(btnPrior, &QPushButton::clicked, this, [this] { RunGuarded([this] { btnPriorClick(); }); });
    connect(btnReplay, &QPushButton::clicked, actReplay, &QAction::trigger);
    connect(actReplay, &QAction::triggered, this, [this] { RunGuarded([this] { actReplayExecute(); }); });
    connect(grpMode, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
        if (checked)
            RunGuarded([this, id] { rbEntireClick(id); });
    });

    // Without a minimum of its own the window could not become narrower than the stage.
    setMinimumSize(320, 240);

    // The window sees every key before the control that has the focus.
    qApp->installEventFilter(this);

    FormCreate();
}

TfrmPlayContent::~TfrmPlayContent() = default;

void TfrmPlayContent::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    const int stageWidth = std::min(StageWidth, std::max(width(), 1));
    if (richEdtStage->width() == stageWidth)
        return;
    richEdtStage->setFixedWidth(stageWidth);
    // The layout placed the stage at its old width a moment ago; placed again now, the first frame of the new
    // size does not show it shifted off the window's right edge.
    layout()->activate();
}

void TfrmPlayContent::FormCreate()
{
    setWindowState(windowState() | Qt::WindowMaximized);
    IDIndex = 0;
    pIndex = 0;
    tag = 1;
}

QString TfrmPlayContent::CurID() const
{
    return iids.value(IDIndex);
}

int TfrmPlayContent::itemCount() const
{
    return int(iids.size());
}

void TfrmPlayContent::LoadItem()
{
    item.reset();
    // The item is only gone for this step: the learner can still step past it.
    RunGuarded([this] { item = std::make_unique<TTiMu>(CurID()); });
}

void TfrmPlayContent::play()
{
    if (item) {
        item->Preview(richEdtStage, tag, pIndex);
    } else if (tag == 0 || (tag == 1 && pIndex == 0)) {
        richEdtStage->setReadOnly(false);
        richEdtStage->Clear();
    }
    // The stage only shows; a title shown alone would otherwise take the learner's typing.
    richEdtStage->setReadOnly(true);
}

void TfrmPlayContent::btnNextClick()
{
    if (itemCount() == 0)
        return;
    if (tag == 0) {
        if (IDIndex >= itemCount() - 1)
            return;
        ++IDIndex;
        LoadItem();
        play();
    } else if (tag == 1) {
        if (pIndex == 0) {
            pIndex = 1;
            play();
            return;
        }
        if (IDIndex >= itemCount() - 1)
            return;
        ++IDIndex;
        LoadItem();
        pIndex = 0;
        play();
    }
}

void TfrmPlayContent::btnPriorClick()
{
    if (itemCount() == 0)
        return;
    if (tag == 0) {
        if (IDIndex <= 0)
            return;
        --IDIndex;
        LoadItem();
        play();
    } else if (tag == 1) {
        if (pIndex != 0) {
            --pIndex;
            play();
            return;
        }
        if (IDIndex <= 0)
            return;
        --IDIndex;
        LoadItem();
        play();
    }
}

void TfrmPlayContent::actReplayExecute()
{
    pIndex = 0;
    IDIndex = 0;
    LoadItem();
    play();
}

void TfrmPlayContent::rbEntireClick(int buttonTag)
{
    tag = buttonTag;
    actReplayExecute();
}

bool TfrmPlayContent::isInWindow(QObject *object) const
{
    return object->isWidgetType() && static_cast<QWidget *>(object)->window() == this;
}

bool TfrmPlayContent::FormKeyDown(int key)
{
    switch (key) {
    case Qt::Key_Escape:
        close();
        return true;
    case Qt::Key_Backspace:
        btnPrior->click();
        return true;
    case Qt::Key_Space:
        RunGuarded([this] { btnNextClick(); });
        return true;
    default:
        return false;
    }
}

bool TfrmPlayContent::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ShortcutOverride)
        return QDialog::eventFilter(watched, event);
    if (!isInWindow(watched))
        return QDialog::eventFilter(watched, event);

    auto *keyEvent = static_cast<QKeyEvent *>(event);
    const int key = keyEvent->key();
    const bool ours = key == Qt::Key_Escape || key == Qt::Key_Backspace || key == Qt::Key_Space;
    if (!ours)
        return QDialog::eventFilter(watched, event);
    if (type == QEvent::ShortcutOverride) {
        // Claimed as a key, so that no shortcut takes it before the key press below.
        event->accept();
        return true;
    }
    if (type == QEvent::KeyPress)
        FormKeyDown(key);
    // The release is eaten too: a button that never saw the press must not act on the release.
    return true;
}
