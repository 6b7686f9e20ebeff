/*
 * Builds a dialog that asks for a selection's width and height in two spin boxes, with OK and
 * Cancel. A right-click on either box opens a menu whose Increment items set the arrow step of
 * both boxes at once. The items form an exclusive group, so only one is checked at a time. The
 * dialog sizes itself and then centres on the primary screen's free area.
 */
#include "capture/forms/SelectionDimensions.h"

#include <QActionGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// This is the starting step of both boxes, and also the increment item that is checked at first.
constexpr int InitialIncrement = 100;

QSpinBox *dimensionBox(QWidget *parent, const QString &name)
{
    auto *box = new QSpinBox(parent);
    box->setObjectName(name);
    // Dimensions run from 1 to 10000. No group separators are shown, so the text stays a plain
    // number.
    box->setRange(1, 10000);
    box->setSingleStep(InitialIncrement);
    box->setValue(100);
    box->setGroupSeparatorShown(false);
    box->setMinimumWidth(72);
    return box;
}

} // namespace

TSelectionDimensionForm::TSelectionDimensionForm(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("SelectionDimensionForm"));
    setWindowTitle(QStringLiteral("Selection Dimensions"));
    QFont font = this->font();
    font.setPixelSize(11);
    setFont(font);

    GroupBox1 = new QGroupBox(QStringLiteral("Selection Dimensions"), this);
    Label1 = new QLabel(QStringLiteral("Width:"), GroupBox1);
    edWidth = dimensionBox(GroupBox1, QStringLiteral("edWidth"));
    Label1->setBuddy(edWidth);
    Label2 = new QLabel(QStringLiteral("Height:"), GroupBox1);
    EdHeight = dimensionBox(GroupBox1, QStringLiteral("EdHeight"));
    Label2->setBuddy(EdHeight);
    auto *fields = new QGridLayout(GroupBox1);
    fields->addWidget(Label1, 0, 0);
    fields->addWidget(edWidth, 1, 0);
    fields->addWidget(Label2, 2, 0);
    fields->addWidget(EdHeight, 3, 0);
    // The empty stretch column and row keep the labels and boxes packed at the top left of the
    // group.
    fields->setColumnStretch(1, 1);
    fields->setRowStretch(4, 1);

    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    // As the default button, OK accepts the dialog when Enter is pressed in a box.
    OKBtn->setDefault(true);
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    buttons->addStretch();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 4);
    layout->addWidget(GroupBox1, 1);
    layout->addLayout(buttons);
    // Wide enough for the window manager to show the whole title.
    setMinimumSize(280, 175);

    PopupMenu1 = new QMenu(this);
    QMenu *increment = PopupMenu1->addMenu(QStringLiteral("Increment"));
    increment->setObjectName(QStringLiteral("Increment1"));
    m_increments = new QActionGroup(this);
    m_increments->setExclusive(true);
    for (int value : {1, 5, 10, 20, 40, 50, 100}) {
        QAction *item = increment->addAction(QString::number(value));
        // The names run N11, N51 and so on, up to N1001.
        item->setObjectName(QLatin1Char('N') + QString::number(value) + QLatin1Char('1'));
        item->setCheckable(true);
        // The mark stands on the increment that the arrows use.
        item->setChecked(value == InitialIncrement);
        m_increments->addAction(item);
        connect(item, &QAction::triggered, this, [this, value] { setIncrement(value); });
    }
    for (QSpinBox *box : {edWidth, EdHeight}) {
        // The spin box's inner line edit would otherwise show its own text menu on a right-click,
        // so it gets this menu too.
        for (QWidget *target : {static_cast<QWidget *>(box), static_cast<QWidget *>(box->findChild<QLineEdit *>())}) {
            target->setContextMenuPolicy(Qt::CustomContextMenu);
            connect(target, &QWidget::customContextMenuRequested, this,
                    [this, target](const QPoint &pos) { showPopupMenu(target, pos); });
        }
    }

    // The dialog is sized first, so that rect() below gives its final size for centring.
    adjustSize();
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

QList<QAction *> TSelectionDimensionForm::incrementItems() const
{
    return m_increments->actions();
}

void TSelectionDimensionForm::setIncrement(int increment)
{
    edWidth->setSingleStep(increment);
    EdHeight->setSingleStep(increment);
    // The mark is matched by the item's text, so a step set from outside the menu also checks its
    // item when that value is in the list.
    for (QAction *item : m_increments->actions()) {
        if (item->text() == QString::number(increment))
            item->setChecked(true);
    }
}

void TSelectionDimensionForm::showPopupMenu(QWidget *box, const QPoint &pos)
{
    // pos is in the clicked widget's coordinates, while the menu needs screen coordinates.
    PopupMenu1->popup(box->mapToGlobal(pos));
}
