#include "components/widgets/DialogLook.h"

#include "platform/ChineseFonts.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

void SetDialogLook(QDialog *dialog, const QString &title, const QSize &clientSize)
{
    dialog->setWindowTitle(title);
    dialog->setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
    QFont font(ChineseFonts::SongTi);
    font.setPixelSize(13);
    dialog->setFont(font);
    dialog->setFixedSize(clientSize);
}

void CentreOnParentWindow(QWidget *dialog)
{
    if (QWidget *host = dialog->parentWidget())
        dialog->move(host->window()->geometry().center() - dialog->rect().center());
}

OkCancelPanel LayOutPicker(QDialog *dialog, QWidget *content)
{
    OkCancelPanel result;
    result.panel = new QWidget(dialog);
    result.ok = new QPushButton(QStringLiteral("确定"), result.panel);
    result.cancel = new QPushButton(QStringLiteral("取消"), result.panel);
    result.panel->setObjectName(QStringLiteral("pnl1"));
    result.ok->setObjectName(QStringLiteral("btnOK"));
    result.cancel->setObjectName(QStringLiteral("btnCancel"));
    result.panel->setFixedHeight(41);
    result.ok->setFixedSize(75, 25);
    result.cancel->setFixedSize(75, 25);
    auto *buttons = new QHBoxLayout(result.panel);
    buttons->setContentsMargins(8, 8, 8, 8);
    buttons->addStretch(1);
    buttons->addWidget(result.ok);
    buttons->addWidget(result.cancel);
    result.ok->setDefault(true);

    auto *layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(content, 1);
    layout->addWidget(result.panel);
    return result;
}
