// Every skin keeps text and indicators readable: the colour pairs of its palette, and what its style sheet
// and style draw, measured on rendered widgets. Text needs a contrast of 4.5:1, disabled text too; the
// outline of a check box, a radio button or a tool-bar command needs 3:1 against what is around it.

#include "Contrast.h"
#include "SavedLook.h"

#include "components/widgets/TRichViewEdit.h"
#include "components/widgets/picture/TImageEnVect.h"
#include "components/widgets/TdxSkinController.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabBar>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

constexpr double TextContrast = 4.5;
constexpr double OutlineContrast = 3.0;

// A glyph that fills its box, so the rendered text has pixels of the text colour itself.
const QString Solid = QStringLiteral("■■■");

// The strongest colour (see Contrast.h) in the band `width` device pixels wide along the inside of `area`'s edge.
QColor strongestOnEdge(const QImage &image, const QRect &area, int width, const QColor &background)
{
    QColor best = background;
    for (const QRect &band : {QRect(area.left(), area.top(), area.width(), width),
                              QRect(area.left(), area.bottom() - width + 1, area.width(), width),
                              QRect(area.left(), area.top(), width, area.height()),
                              QRect(area.right() - width + 1, area.top(), width, area.height())}) {
        const QColor c = strongest(image, band, background);
        if (Contrast(c, background) > Contrast(best, background))
            best = c;
    }
    return best;
}

// `rect` of `widget` in device pixels of a grab of `top`.
QRect inGrab(const QWidget *widget, const QRect &rect, const QWidget *top, qreal ratio)
{
    const QRect logical(widget->mapTo(top, rect.topLeft()), rect.size());
    return QRect(QPoint(int(std::ceil(logical.left() * ratio)), int(std::ceil(logical.top() * ratio))),
                 QPoint(int(std::floor((logical.right() + 1) * ratio)) - 1,
                        int(std::floor((logical.bottom() + 1) * ratio)) - 1));
}

QImage grabbed(QWidget *top)
{
    top->show();
    QCoreApplication::processEvents();
    return top->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

struct Sample {
    std::string what;
    QColor foreground;
    QColor background;
    double minimum;
};

std::vector<std::string> skinFiles()
{
    std::vector<std::string> files;
    const QDir folder(QStringLiteral(ZORVENT_SOURCE_DIR "/assets/Custom"));
    for (const QString &name : folder.entryList({QStringLiteral("*.skinres")}, QDir::Files, QDir::Name))
        files.push_back(name.toStdString());
    return files;
}

class SkinReadability : public ::testing::TestWithParam<std::string>
{
protected:
    void SetUp() override { applySkin(); }

    void applySkin()
    {
        m_skin.LoadFromFile(QStringLiteral(ZORVENT_SOURCE_DIR "/assets/Custom/") + QString::fromStdString(GetParam()));
        m_skin.setUseSkins(true);
    }

    void expectReadable(const QList<Sample> &samples)
    {
        for (const Sample &s : samples) {
            const double ratio = Contrast(s.foreground, s.background);
            EXPECT_GE(ratio, s.minimum) << GetParam() << ": " << s.what << ", "
                                        << s.foreground.name().toStdString() << " on "
                                        << s.background.name().toStdString();
        }
    }

    // The outline of an unchecked indicator against what lies around the button.
    Sample indicator(const std::string &what, QAbstractButton *button, const QImage &image, const QWidget *top,
                     const QColor &around)
    {
        QStyleOptionButton option;
        option.initFrom(button);
        const QStyle::SubElement element = qobject_cast<QRadioButton *>(button) ? QStyle::SE_RadioButtonIndicator
                                                                                : QStyle::SE_CheckBoxIndicator;
        const QRect box = inGrab(button, button->style()->subElementRect(element, &option, button), top,
                                 image.devicePixelRatio());
        return {what, strongest(image, box, around), around, OutlineContrast};
    }

private:
    SavedLook m_saved;
    TdxSkinController m_skin;
};

} // namespace

TEST_P(SkinReadability, PaletteTextPairs)
{
    const QPalette p = QApplication::palette();
    const auto pair = [&](const char *what, QPalette::ColorGroup group, QPalette::ColorRole text,
                          QPalette::ColorRole on) {
        return Sample{what, p.color(group, text), p.color(group, on), TextContrast};
    };
    expectReadable({
        pair("text on the window", QPalette::Active, QPalette::WindowText, QPalette::Window),
        pair("text on the base", QPalette::Active, QPalette::Text, QPalette::Base),
        pair("text on alternate rows", QPalette::Active, QPalette::Text, QPalette::AlternateBase),
        pair("text on buttons", QPalette::Active, QPalette::ButtonText, QPalette::Button),
        pair("highlighted text", QPalette::Active, QPalette::HighlightedText, QPalette::Highlight),
        pair("highlighted text, window inactive", QPalette::Inactive, QPalette::HighlightedText, QPalette::Highlight),
        pair("tool tips", QPalette::Active, QPalette::ToolTipText, QPalette::ToolTipBase),
        pair("placeholder text", QPalette::Active, QPalette::PlaceholderText, QPalette::Base),
        pair("links", QPalette::Active, QPalette::Link, QPalette::Base),
        pair("disabled text on the window", QPalette::Disabled, QPalette::WindowText, QPalette::Window),
        pair("disabled text on the base", QPalette::Disabled, QPalette::Text, QPalette::Base),
        pair("disabled text on buttons", QPalette::Disabled, QPalette::ButtonText, QPalette::Button),
        // The catalogue tree draws its selection in white on the skin's highlight.
        {"the catalogue tree's selection", Qt::white, p.color(QPalette::Active, QPalette::Highlight), TextContrast},
    });
}

TEST_P(SkinReadability, ToolBarCommandsAndIndicators)
{
    QWidget top;
    auto *layout = new QHBoxLayout(&top);
    auto *bar = new QToolBar(&top);
    layout->addWidget(bar);
    auto *label = new QLabel(Solid, bar);
    bar->addWidget(label);
    auto *barCheck = new QCheckBox(bar);
    bar->addWidget(barCheck);
    auto *barRadio = new QRadioButton(bar);
    bar->addWidget(barRadio);
    QAction *command = bar->addAction(Solid);
    QAction *disabled = bar->addAction(Solid);
    disabled->setEnabled(false);
    auto *check = new QCheckBox(&top);
    auto *radio = new QRadioButton(&top);
    layout->addWidget(check);
    layout->addWidget(radio);
    const QImage image = grabbed(&top);
    const qreal ratio = image.devicePixelRatio();

    const QColor window = dominant(image, inGrab(&top, top.rect(), &top, ratio));
    const QColor barBackground = dominant(image, inGrab(bar, bar->rect(), &top, ratio));
    const QColor labelBackground = dominant(image, inGrab(label, label->rect(), &top, ratio));
    QList<Sample> samples = {
        {"label on the tool bar", strongest(image, inGrab(label, label->rect(), &top, ratio), labelBackground),
         labelBackground, TextContrast},
        indicator("check box on the tool bar", barCheck, image, &top, barBackground),
        indicator("radio button on the tool bar", barRadio, image, &top, barBackground),
        indicator("check box on the window", check, image, &top, window),
        indicator("radio button on the window", radio, image, &top, window),
    };
    for (QAction *action : {command, disabled}) {
        const std::string which = action->isEnabled() ? "tool-bar command" : "disabled tool-bar command";
        QWidget *button = bar->widgetForAction(action);
        ASSERT_TRUE(button);
        // The text inside, clear of the edge; the edge itself must set the command off from the bar.
        const QRect inner = inGrab(button, button->rect().adjusted(4, 4, -4, -4), &top, ratio);
        const QColor face = dominant(image, inner);
        samples.append({which + " text", strongest(image, inner, face), face, TextContrast});
        if (action->isEnabled())
            samples.append({which + " edge",
                            strongestOnEdge(image, inGrab(button, button->rect(), &top, ratio), int(3 * ratio),
                                            barBackground),
                            barBackground, OutlineContrast});
    }
    expectReadable(samples);
}

TEST_P(SkinReadability, TabAndHeaderTexts)
{
    QWidget top;
    auto *layout = new QHBoxLayout(&top);
    auto *tabs = new QTabBar(&top);
    tabs->addTab(Solid);
    tabs->addTab(Solid);
    layout->addWidget(tabs);
    auto *table = new QTableWidget(1, 1, &top);
    table->setHorizontalHeaderLabels({Solid});
    layout->addWidget(table);
    const QImage image = grabbed(&top);
    const qreal ratio = image.devicePixelRatio();

    QList<Sample> samples;
    for (int i = 0; i < tabs->count(); ++i) {
        const QRect inner = inGrab(tabs, tabs->tabRect(i).adjusted(4, 4, -4, -4), &top, ratio);
        const QColor face = dominant(image, inner);
        samples.append({i == tabs->currentIndex() ? "selected tab" : "tab", strongest(image, inner, face), face,
                        TextContrast});
    }
    QHeaderView *header = table->horizontalHeader();
    const QRect section(header->sectionViewportPosition(0), 0, header->sectionSize(0), header->height());
    const QRect inner = inGrab(header->viewport(), section.adjusted(3, 3, -3, -3), &top, ratio);
    const QColor face = dominant(image, inner);
    samples.append({"column header", strongest(image, inner, face), face, TextContrast});
    expectReadable(samples);
}

// Items are laid out for paper: black values and red labels. The reading views keep a white page in every
// skin, also when the skin changes while they are open.
TEST_P(SkinReadability, ReadingViewsKeepAWhitePage)
{
    TRichViewEdit view;
    view.resize(300, 120);
    view.InsertText(Solid);
    applySkin();
    const QImage image = grabbed(&view);
    const QRect page = inGrab(view.viewport(), view.viewport()->rect(), &view, image.devicePixelRatio());
    const QColor paper = dominant(image, page);
    EXPECT_EQ(paper, QColor(Qt::white)) << GetParam() << ": " << paper.name().toStdString();
    expectReadable({{"text on the reading page", strongest(image, page, paper), paper, TextContrast}});
}

// Around a picture the editor shows a colour of the skin's own, neither the white of the page, which must
// stand out from it, nor a black slab in a light skin.
TEST_P(SkinReadability, APicturesWhitePageStandsOutFromWhatIsAroundIt)
{
    TImageEnVect view;
    view.resize(300, 200);
    QImage page(100, 60, QImage::Format_RGB32);
    page.fill(Qt::white);
    view.Picture()->setImage(page);
    view.Update();
    applySkin();
    const QImage image = grabbed(&view);
    const QPoint aroundAt = inGrab(view.viewport(), QRect(view.mapFromPicture(QPointF(150, 90)), QSize(1, 1)), &view,
                                   image.devicePixelRatio()).topLeft();
    const QColor around = image.pixelColor(aroundAt);
    const QColor window = view.palette().color(QPalette::Window);
    expectReadable({{"the page against what is around it", Qt::white, around, OutlineContrast}});
    if (Contrast(window, Qt::black) > Contrast(window, Qt::white)) {
        expectReadable({{"what is around a picture against black, in a light skin", around, Qt::black, OutlineContrast}});
    }
}

INSTANTIATE_TEST_SUITE_P(Skins, SkinReadability, ::testing::ValuesIn(skinFiles()),
                         [](const ::testing::TestParamInfo<std::string> &info) {
                             return QFileInfo(QString::fromStdString(info.param)).completeBaseName().toStdString();
                         });
