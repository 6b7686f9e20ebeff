#include "components/widgets/TRzTabSheet.h"

#include <QVBoxLayout>

TRzTabSheet::TRzTabSheet(QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
}

void TRzTabSheet::setControl(QWidget *control)
{
    if (m_control == control)
        return;
    delete m_control;
    m_control = control;
    if (control) {
        control->setParent(this);
        layout()->addWidget(control);
    }
}
