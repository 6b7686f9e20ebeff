#include "store/uMuLu_Sel.h"

#include "platform/ChineseFonts.h"
#include "store/uIniOptions.h"
#include "store/ufraNav.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

TfrmMuLu_Sel *frmMuLu_Sel = nullptr;

TfrmMuLu_Sel::TfrmMuLu_Sel(QWidget *parent)
    : QDialog(parent)
    , fraNav_Sel(new TfraNav(this))
    , pnl1(new QWidget(this))
    , btnOK(new QPushButton(QStringLiteral("确定"), pnl1))
    , btnCancel(new QPushButton(QStringLiteral("取消"), pnl1))
{
    setObjectName(QStringLiteral("frmMuLu_Sel"));
    fraNav_Sel->setObjectName(QStringLiteral("fraNav_Sel"));
    pnl1->setObjectName(QStringLiteral("pnl1"));
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnCancel->setObjectName(QStringLiteral("btnCancel"));

    setWindowTitle(QStringLiteral("选取存储目录"));
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
    QFont font(ChineseFonts::SongTi);
    font.setPixelSize(13);
    setFont(font);
    setFixedSize(396, 352);

    pnl1->setFixedHeight(41);
    btnOK->setFixedSize(75, 25);
    btnCancel->setFixedSize(75, 25);
    auto *buttons = new QHBoxLayout(pnl1);
    buttons->setContentsMargins(8, 8, 8, 8);
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(fraNav_Sel, 1);
    layout->addWidget(pnl1);

    btnOK->setDefault(true);
    connect(btnOK, &QPushButton::clicked, this, &TfrmMuLu_Sel::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmMuLu_Sel::btnCancelClick);

    FormCreate();
}

void TfrmMuLu_Sel::FormCreate()
{
    if (QWidget *host = parentWidget()) {
        const QRect area = host->window()->geometry();
        move(area.center() - rect().center());
    }
    fraNav_Sel->Init(false);
    // Loads the last chosen category's catalogue; its first node is the current one.
    fraNav_Sel->setCurFenLeiID(IniOptions->ConstCurFenLeiID());
}

void TfrmMuLu_Sel::btnOKClick()
{
    IniOptions->setConstCurFenLeiID(fraNav_Sel->CurFenLeiID());
    IniOptions->setConstCurMuLuID(fraNav_Sel->CurMuLuID());
    accept();
}

void TfrmMuLu_Sel::btnCancelClick()
{
    reject();
}

QString SelectMuLuID(QWidget *parent)
{
    QString result;
    if (!parent)
        parent = QApplication::activeWindow();
    auto dialog = std::make_unique<TfrmMuLu_Sel>(parent);
    frmMuLu_Sel = dialog.get();
    const int answer = dialog->exec();
    frmMuLu_Sel = nullptr;
    if (answer == QDialog::Accepted)
        result = IniOptions->ConstCurMuLuID();
    return result;
}
