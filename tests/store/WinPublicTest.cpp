/*
 * Exercises the shared helpers that items and windows rely on: record keys made of a timestamp and
 * GUID digits, date text, quoting text for SQL, resizing stored pictures and turning BMP files
 * into PNG bytes, message boxes, and the check for installed servers. Message boxes are checked in
 * two ways. ScriptedPrompts records each box's title, icon and buttons and hands back queued
 * yes/no answers, while QtPrompts builds the real boxes. The server check uses a process-wide
 * registry, so the test removes again what it registers.
 */
#include "platform/PictureCodec.h"
#include "platform/ProgIdRegistry.h"
#include "platform/QtPrompts.h"
#include "store/uWinPublic.h"
#include "support/ScriptedPrompts.h"
#include "texts/UDevExpressToChinese.h"

#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// A key is the time as yyyyMMddhhmmsszzz, 17 digits, followed by 13 characters from a GUID, 30 in
// all.
TEST(RecordKey, HasTheTimeThenThirteenGuidDigits)
{
    struct Case {
        QDateTime at;
        const char *prefix;
    };
    const Case cases[] = {
        {QDateTime(QDate(2013, 3, 7), QTime(11, 12, 31, 422)), "20130307111231422"},
        // Afternoon hours stay 24-hour and every field keeps its leading zeros.
        {QDateTime(QDate(2024, 1, 2), QTime(23, 5, 9, 7)), "20240102230509007"},
    };
    // Twelve upper-case hex digits and then a 4.
    const QRegularExpression guidPart(QStringLiteral("^[0-9A-F]{12}4$"));
    for (const Case &c : cases) {
        const QString key = NewID(c.at);
        EXPECT_EQ(key.size(), 30);
        EXPECT_TRUE(key.startsWith(QLatin1String(c.prefix))) << key.toStdString();
        // mid(17) is the part after the time.
        EXPECT_TRUE(guidPart.match(key.mid(17)).hasMatch()) << key.toStdString();
    }
}

// All 10000 keys share the time, so only their GUID part can make them differ.
TEST(RecordKey, KeysMadeInOneMillisecondDiffer)
{
    const QDateTime sameMoment(QDate(2013, 3, 7), QTime(11, 12, 31, 422));
    QSet<QString> keys;
    for (int i = 0; i < 10000; ++i)
        keys.insert(NewID(sameMoment));
    EXPECT_EQ(keys.size(), 10000);
}

TEST(RecordKey, GuidTextHasNoSeparators)
{
    // 0 and 32 are the bounds; 40 asks for more than a GUID's 32 hex digits and gets 32.
    for (int n : {0, 1, 13, 32, 40}) {
        const QString text = GetGUIDStr(n);
        EXPECT_EQ(text.size(), qMin(n, 32));
        EXPECT_FALSE(text.contains(QLatin1Char('-')) || text.contains(QLatin1Char('{'))
                     || text.contains(QLatin1Char('}')));
    }
}

// Months and days keep leading zeros; no argument and an invalid date both give today's date.
TEST(DateText, InvalidDateGivesToday)
{
    EXPECT_EQ(GetDateStr(QDate(2013, 3, 7)), QStringLiteral("2013-03-07"));
    EXPECT_EQ(GetDateStr(), QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
    EXPECT_EQ(GetDateStr(QDate()), GetDateStr());
}

TEST(SqlText, QuotedStrDoublesInnerQuotes)
{
    // The text is wrapped in single quotes and each quote inside is doubled, so an empty string
    // gives two quotes and two quotes give six; percent signs and other characters pass unchanged.
    EXPECT_EQ(QuotedStr(QString()), QStringLiteral("''"));
    EXPECT_EQ(QuotedStr(QStringLiteral("it's")), QStringLiteral("'it''s'"));
    EXPECT_EQ(QuotedStr(QStringLiteral("''")), QStringLiteral("''''''"));
    EXPECT_EQ(QuotedStr(QStringLiteral("第'一'章 100%")), QStringLiteral("'第''一''章 100%'"));
}

TEST(ResizeImage, ScalesToWidthWithHalvesToEven)
{
    struct Case {
        QSize source;
        int width;
        QSize expected;
    };
    // The new height is the source height times the new width over the source width, rounded half
    // to even: 500 * 5 / 1000 = 2.5 gives 2, and 500 * 7 / 1000 = 3.5 gives 4. A width of 0 or
    // less gives 1x1, and 5000x1 at 100 wide is 0.02 high, raised to 1.
    const Case cases[] = {
        {{1000, 500}, 300, {300, 150}},
        {{1000, 500}, 5, {5, 2}}, // 2.5 rounds down to the even 2
        {{1000, 500}, 7, {7, 4}}, // 3.5 rounds up to the even 4
        {{640, 480}, 640, {640, 480}},
        // A view narrower than its margins still shows the picture, at least 1 pixel in each direction.
        {{1000, 500}, 0, {1, 1}},
        {{1000, 500}, -40, {1, 1}},
        {{5000, 1}, 100, {100, 1}},
    };
    for (const Case &c : cases) {
        QImage source(c.source, QImage::Format_RGB32);
        source.fill(Qt::white);
        // The source goes in as PNG bytes, the form pictures are stored in.
        const QImage resized = ResizeImage(PictureCodec::encodePng(source), c.width);
        EXPECT_EQ(resized.size(), c.expected) << c.source.width() << "x" << c.source.height() << " to " << c.width;
    }
}

TEST(ResizeImage, UndecodableBytesRaise)
{
    // Text bytes and empty bytes both raise PictureCodecError rather than giving a null image.
    EXPECT_THROW(ResizeImage(QByteArray("not a picture"), 100), PictureCodecError);
    EXPECT_THROW(ResizeImage(QByteArray(), 100), PictureCodecError);
}

TEST(BmpFileToStream, EncodesTheBitmapAsPng)
{
    QImage source(31, 7, QImage::Format_RGB32);
    source.fill(QColor(10, 200, 30));
    // One red pixel off the centre makes a flipped or shifted copy differ from the source.
    source.setPixelColor(3, 4, Qt::red);
    QTemporaryDir dir;
    const QString bmp = dir.filePath(QStringLiteral("a.bmp"));
    QFile file(bmp);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(PictureCodec::encodeBmp(source));
    file.close();

    const QByteArray png = BmpFileToStream(bmp);
    EXPECT_EQ(PictureCodec::detect(png), PictureCodec::Format::Png);
    // The PNG decodes to exactly the bitmap's pixels.
    EXPECT_EQ(PictureCodec::decode(png).convertToFormat(QImage::Format_RGB32), source);

    // A missing file raises PictureCodecError, and so does a file named .bmp that holds PNG bytes:
    // the kind is taken from the bytes, not from the name.
    EXPECT_THROW(BmpFileToStream(dir.filePath(QStringLiteral("missing.bmp"))), PictureCodecError);
    const QString png_named_bmp = dir.filePath(QStringLiteral("b.bmp"));
    QFile other(png_named_bmp);
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write(png);
    other.close();
    EXPECT_THROW(BmpFileToStream(png_named_bmp), PictureCodecError);
}

TEST(MessageBoxes, TitlesIconsAndAnswers)
{
    ScriptedPrompts prompts;
    // The two yes/no prompts get Yes and then No, in queue order.
    prompts.yesNoAnswers = {Prompts::IdYes, Prompts::IdNo};
    ShowError(QStringLiteral("e"));
    ShowWarning(QStringLiteral("w"));
    ShowInfo(QStringLiteral("i"));
    // AskYesNo gives the answers as the numbers 6 for Yes and 7 for No.
    EXPECT_EQ(AskYesNo(QStringLiteral("q1")), 6);
    EXPECT_EQ(AskYesNo(QStringLiteral("q2")), 7);

    ASSERT_EQ(prompts.shown.size(), 5);
    // One entry per prompt in the order shown: errors are titled 错误 and everything else 提示, and
    // questions carry the warning icon with Yes and No buttons.
    const struct {
        const char *title;
        Prompts::Icon icon;
        Prompts::Buttons buttons;
    } expected[] = {
        {"错误", Prompts::Icon::Error, Prompts::Buttons::Ok},
        {"提示", Prompts::Icon::Warning, Prompts::Buttons::Ok},
        {"提示", Prompts::Icon::Information, Prompts::Buttons::Ok},
        {"提示", Prompts::Icon::Warning, Prompts::Buttons::YesNo},
        {"提示", Prompts::Icon::Warning, Prompts::Buttons::YesNo},
    };
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(prompts.shown[i].title, QString::fromUtf8(expected[i].title));
        EXPECT_EQ(prompts.shown[i].icon, expected[i].icon);
        EXPECT_EQ(prompts.shown[i].buttons, expected[i].buttons);
    }
}

TEST(MessageBoxes, RealBoxesHaveChineseButtonsAndEscMeansNo)
{
    // Called before any box is built; the boxes built after it carry the Chinese button texts
    // checked below.
    UDevExpressToChinese();
    auto ok = QtPrompts::makeMessageBox(QStringLiteral("错误"), QStringLiteral("a\rb"), Prompts::Icon::Error,
                                        Prompts::Buttons::Ok);
    EXPECT_EQ(ok->windowTitle(), QStringLiteral("错误"));
    EXPECT_EQ(ok->icon(), QMessageBox::Critical);
    // A carriage return in the message becomes a line feed.
    EXPECT_EQ(ok->text(), QStringLiteral("a\nb"));
    ASSERT_EQ(ok->buttons().size(), 1);
    EXPECT_EQ(ok->buttons().first()->text(), QStringLiteral("确定"));

    auto question = QtPrompts::makeMessageBox(QStringLiteral("提示"), QStringLiteral("?"), Prompts::Icon::Warning,
                                              Prompts::Buttons::YesNo);
    EXPECT_EQ(question->icon(), QMessageBox::Warning);
    QStringList texts;
    for (QAbstractButton *button : question->buttons())
        texts << button->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("是(&Y)")));
    EXPECT_TRUE(texts.contains(QStringLiteral("否(&N)")));
    // Esc answers No.
    ASSERT_NE(question->escapeButton(), nullptr);
    EXPECT_EQ(question->escapeButton()->text(), QStringLiteral("否(&N)"));
    // Enter answers Yes, the first button.
    ASSERT_NE(question->defaultButton(), nullptr);
    EXPECT_EQ(question->defaultButton()->text(), QStringLiteral("是(&Y)"));
}

// A message raised while the window sits minimised in the task bar (a hot key's warning) stands on its own
// and in front; with the window up it stands on the window.
TEST(MessageBoxes, ABoxOfAMinimisedWindowStandsAloneInFront)
{
    QWidget window;
    window.show();
    QWidget child(&window);
    // With the window up, a dialog takes the given window, or else the given widget, as its
    // parent.
    EXPECT_EQ(QtPrompts::dialogParent(&window, nullptr), &window);
    EXPECT_EQ(QtPrompts::dialogParent(nullptr, &child), &child);

    window.setWindowState(Qt::WindowMinimized);
    // Once the window is minimised it gives no parent, and neither does its child.
    EXPECT_EQ(QtPrompts::dialogParent(&window, nullptr), nullptr);
    EXPECT_EQ(QtPrompts::dialogParent(nullptr, &child), nullptr);
    window.hide();
    window.setWindowState(Qt::WindowNoState);
    // A hidden window gives no parent even in its normal state, and with no widget given the
    // answer is null.
    EXPECT_EQ(QtPrompts::dialogParent(&window, nullptr), nullptr);
    EXPECT_EQ(QtPrompts::dialogParent(nullptr, nullptr), nullptr);

    auto alone = QtPrompts::makeMessageBox(QStringLiteral("提示"), QStringLiteral("您正在抓取图片..."),
                                           Prompts::Icon::Warning, Prompts::Buttons::Ok, nullptr);
    // A box without a parent is kept on top; one on the visible window is not.
    EXPECT_TRUE(alone->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    window.show();
    auto onWindow = QtPrompts::makeMessageBox(QStringLiteral("提示"), QStringLiteral("x"), Prompts::Icon::Warning,
                                              Prompts::Buttons::Ok, &window);
    EXPECT_FALSE(onWindow->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
}

TEST(InstalledServers, OnlyRegisteredAndWorkingLayersCount)
{
    // A name never registered is not installed.
    EXPECT_FALSE(IsProgIDInstalled(QStringLiteral("No.Such.Server")));
    ProgIdRegistry::registerProgId(QStringLiteral("Test.Working"), [] { return true; });
    // The registered check decides; one that throws counts as not installed instead of its
    // exception reaching the caller.
    ProgIdRegistry::registerProgId(QStringLiteral("Test.Broken"), []() -> bool { throw std::runtime_error("x"); });
    EXPECT_TRUE(IsProgIDInstalled(QStringLiteral("Test.Working")));
    EXPECT_FALSE(IsProgIDInstalled(QStringLiteral("Test.Broken")));
    // The registry is shared by the whole process, so both names are removed again; an
    // unregistered name reads as not installed.
    ProgIdRegistry::unregisterProgId(QStringLiteral("Test.Working"));
    ProgIdRegistry::unregisterProgId(QStringLiteral("Test.Broken"));
    EXPECT_FALSE(IsProgIDInstalled(QStringLiteral("Test.Working")));
}
