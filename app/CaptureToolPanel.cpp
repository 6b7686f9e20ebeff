#include "app/CaptureToolPanel.h"

#include "app/ToolDispatch.h"
#include "components/widgets/TcxImageList.h"
#include "editing/uCLS_Capture.h"
#include "editing/ufraCaptureItem.h"
#include "store/udmMain.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <iterator>

namespace {

// The panel's lines fall into three groups (the whole picture; selections and the eraser; objects and text),
// each after the first behind a separator; the first group ends with an empty line.
constexpr int SecondGroupLine = 6;
constexpr int ThirdGroupLine = 10;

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
    const auto &tools = ToolDispatch::Tools<TCapture>;
    for (const auto &tool : tools) {
        const int tag = int(tool.tag);
        auto *button = new QToolButton(this);
        button->setObjectName(QString::fromLatin1(tool.name));
        button->setText(QString::fromUtf8(tool.caption));
        button->setProperty("Tag", tag);
        if (icons)
            button->setIcon(icons->icon(tool.glyph));
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        button->setAutoRaise(true);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        connect(button, &QToolButton::clicked, this, [this, tag] { emit toolClicked(tag); });
        m_buttons.append(button);
    }

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(3);
    const int lines = std::max_element(std::begin(tools), std::end(tools), [](const auto &a, const auto &b) {
                          return a.line < b.line;
                      })->line + 1;
    // The eraser's diameter and the text size stand beside their tools, under their labels.
    const struct {
        ToolTag tool;
        QSpinBox *spin;
        QString label;
    } spins[] = {{ToolTag::Eraser, spinEdtRubberWidth, QStringLiteral("笔触")},
                 {ToolTag::Text, spinEdtFontSize, QStringLiteral("大小")}};
    for (int number = 0; number < lines; ++number) {
        if (number == SecondGroupLine) {
            auto *empty = new QHBoxLayout;
            empty->addSpacing(1);
            layout->addLayout(empty);
            layout->addSpacing(m_buttons[0]->sizeHint().height());
        }
        if (number == SecondGroupLine || number == ThirdGroupLine)
            layout->addWidget(separator(this));
        auto *line = new QHBoxLayout;
        line->setSpacing(3);
        for (const auto &tool : tools) {
            if (tool.line != number)
                continue;
            line->addWidget(m_buttons[int(tool.tag)], 1);
            for (const auto &beside : spins) {
                if (beside.tool != tool.tag)
                    continue;
                auto *label = new QLabel(beside.label, this);
                label->setBuddy(beside.spin);
                line->addWidget(label);
                line->addWidget(beside.spin, 1);
            }
        }
        layout->addLayout(line);
    }
    layout->addStretch(1);
}
