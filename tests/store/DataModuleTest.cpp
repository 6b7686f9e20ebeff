// The data module: set-up in order with every failing step reported, the shared queries, OpenSQL and
// RunSQL, skins, the rich-text font helper, the image lists.

#include "DatabaseFixture.h"

#include "ScriptedPrompts.h"
#include "TempHome.h"

#include "components/db/EDatabaseError.h"
#include "components/db/TDataSource.h"
#include "components/db/TUniConnection.h"
#include "components/db/TUniQuery.h"
#include "components/widgets/TcxImageList.h"
#include "components/widgets/TdxSkinController.h"
#include "store/uIniOptions.h"
#include "store/uPublic_RichView.h"
#include "store/udmMain.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QPalette>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QTextFragment>

#include <cmath>

namespace {

const QStringList SkinFiles = {"Office2010Black.skinres", "Office2010Blue.skinres", "Office2010Silver.skinres",
                               "Caramel.skinres"};

class DataModuleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_savedOptions = *IniOptions;
        m_savedPalette = QApplication::palette();
        m_savedStyleSheet = qApp->styleSheet();
    }
    void TearDown() override
    {
        *IniOptions = m_savedOptions;
        qApp->setStyleSheet(m_savedStyleSheet);
        QApplication::setPalette(m_savedPalette);
    }

    void installSkins()
    {
        for (const QString &skin : SkinFiles)
            ASSERT_TRUE(QFile::copy(QStringLiteral(ZORVENT_SOURCE_DIR "/assets/Custom/") + skin,
                                    home.file(QStringLiteral("Custom/") + skin)));
    }
    void installDatabase() { CreateTestDatabase(home.file(QStringLiteral("Quelmar_Zorvent.db"))); }
    void writeSettings(const QByteArray &text)
    {
        QFile file(home.file(QStringLiteral("Zorvent_Config.ini")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

    TempHome home;
    ScriptedPrompts prompts;

private:
    TIniOptions m_savedOptions;
    QPalette m_savedPalette;
    QString m_savedStyleSheet;
};

} // namespace

TEST_F(DataModuleTest, CreatingSetsUpEverythingAndDestroyingSavesTheSettings)
{
    installSkins();
    installDatabase();
    {
        TdmMain module;
        EXPECT_EQ(dmMain, &module);
        EXPECT_EQ(AppPath, home.path());
        EXPECT_TRUE(AppPath.endsWith(QLatin1Char('/')));
        EXPECT_NE(RichViewPublic, nullptr);
        EXPECT_TRUE(module.conMain->Connected());
        EXPECT_EQ(module.conMain->SpecificOption(QStringLiteral("SQLite.EncryptionKey")).size(), 33);
        EXPECT_TRUE(prompts.shown.isEmpty());

        // The first start takes the default skin and turns skins on.
        EXPECT_EQ(IniOptions->SystemSkin(), QStringLiteral("Office2010Black.skinres"));
        EXPECT_TRUE(module.skinMain->UseSkins());
        EXPECT_EQ(module.skinMain->SkinName(), QStringLiteral("UserSkin"));

        // The four shared queries are closed, with their texts ready.
        const struct {
            TUniQuery *query;
            const char *sql;
        } shared[] = {
            {module.qryModule, "select a.TiMuID,a.MuLuID,a.RiQi,a.Level_TiMu,a.Topic,a.Keywords,a.BeiZhu from TiMu a"},
            {module.qryJieGou, "select * from JieGou"},
            {module.qryFenLei, "select * from FenLei"},
            {module.qryJiHua, "select * from JiHua order by RiQi desc"},
        };
        for (const auto &s : shared) {
            EXPECT_FALSE(s.query->Active());
            EXPECT_EQ(s.query->SQL(), QString::fromLatin1(s.sql));
            EXPECT_EQ(s.query->Connection(), module.conMain);
        }
        EXPECT_EQ(module.dsModule->DataSet(), module.qryModule);
        EXPECT_EQ(module.dsJieGou->DataSet(), module.qryJieGou);
        EXPECT_EQ(module.dsFenLei->DataSet(), module.qryFenLei);
        EXPECT_EQ(module.dsJiHua->DataSet(), module.qryJiHua);
        IniOptions->setConstCurMuLuID(QStringLiteral("kept at exit"));
    }
    EXPECT_EQ(dmMain, nullptr);
    EXPECT_EQ(RichViewPublic, nullptr);
    QFile settings(home.file(QStringLiteral("Zorvent_Config.ini")));
    ASSERT_TRUE(settings.open(QIODevice::ReadOnly));
    EXPECT_TRUE(settings.readAll().contains("kept at exit"));
    EXPECT_TRUE(prompts.shown.isEmpty());
}

TEST_F(DataModuleTest, AMissingSkinIsReportedAndTheDatabaseStillOpens)
{
    installDatabase();
    writeSettings("[System]\nSkin=Gone.skinres\n");
    TdmMain module;
    ASSERT_EQ(prompts.shown.size(), 1);
    EXPECT_EQ(prompts.shown[0].title, QStringLiteral("错误"));
    EXPECT_TRUE(prompts.shown[0].text.contains(QStringLiteral("Gone.skinres")));
    EXPECT_EQ(IniOptions->SystemSkin(), QStringLiteral("Gone.skinres"));
    EXPECT_FALSE(module.skinMain->UseSkins());
    EXPECT_TRUE(module.conMain->Connected());
    EXPECT_EQ(OpenSQL(QStringLiteral("select * from FenLei"))->RecordCount(), 0);
}

TEST_F(DataModuleTest, AMissingDatabaseIsReportedCreatedByNoOneAndOpenedOnceItIsThere)
{
    installSkins();
    TdmMain module;
    ASSERT_EQ(prompts.shown.size(), 1);
    EXPECT_EQ(prompts.shown[0].text, QStringLiteral("Database does not exist"));
    EXPECT_FALSE(module.conMain->Connected());
    const QString file = home.file(QStringLiteral("Quelmar_Zorvent.db"));
    EXPECT_FALSE(QFileInfo::exists(file));

    // The first use of the connection tries again.
    try {
        module.qryFenLei->Open();
        FAIL() << "opened without a database";
    } catch (const EDatabaseError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Database does not exist"));
    }
    EXPECT_FALSE(QFileInfo::exists(file));
    installDatabase();
    module.qryFenLei->Open();
    EXPECT_TRUE(module.conMain->Connected());
}

// A database file that cannot be opened at start-up is reported in the program's words, and left as it was.
TEST_F(DataModuleTest, AFailedOpeningAtStartUpIsReportedInTheProgramsWords)
{
    installSkins();
    const QString file = home.file(QStringLiteral("Quelmar_Zorvent.db"));
    {
        // An empty file, as a failed copy leaves one.
        WriteFileBytes(file, QByteArray());
        TdmMain module;
        ASSERT_EQ(prompts.shown.size(), 1);
        EXPECT_EQ(prompts.shown[0].title, QStringLiteral("错误"));
        EXPECT_EQ(prompts.shown[0].text, QStringLiteral("文件不是本程序的数据库，或者已经损坏。"));
        EXPECT_FALSE(module.conMain->Connected());
        EXPECT_EQ(QFileInfo(file).size(), 0);
    }
    QFile::remove(file);
    installDatabase();
    {
        // Another program holds the file.
        TUniConnection other;
        useItemDatabaseCipher(other);
        other.setDatabase(file);
        other.ExecSQL(QStringLiteral("begin exclusive"));
        prompts.shown.clear();
        TdmMain module;
        ASSERT_EQ(prompts.shown.size(), 1);
        EXPECT_EQ(prompts.shown[0].text, QStringLiteral("数据库正被占用，请稍后再试。"));
        EXPECT_FALSE(module.conMain->Connected());
        other.Rollback();
    }
}

TEST_F(DataModuleTest, OpenSQLCountsItsRowsAndRunSQLCountsItsChanges)
{
    installSkins();
    installDatabase();
    TdmMain module;
    EXPECT_EQ(RunSQL(QStringLiteral("insert into FenLei values('a','1')")), 1);
    RunSQL(QStringLiteral("insert into FenLei values('b','2')"));
    RunSQL(QStringLiteral("insert into FenLei values('c','3')"));
    std::unique_ptr<TUniQuery> query = OpenSQL(QStringLiteral("select * from FenLei"));
    EXPECT_TRUE(query->Active());
    EXPECT_EQ(query->RecordCount(), 3);
    EXPECT_EQ(query->Connection(), module.conMain);
    EXPECT_EQ(RunSQL(QStringLiteral("update FenLei set MingCheng = 'x' where FenLeiID <> 'a'")), 2);
    EXPECT_THROW(OpenSQL(QStringLiteral("select * from Nowhere")), EDatabaseError);
    EXPECT_THROW(RunSQL(QStringLiteral("delete from Nowhere")), EDatabaseError);
}

TEST_F(DataModuleTest, OpenDatabaseReportsFailureAsFalse)
{
    installSkins();
    installDatabase();
    TdmMain module;
    const QString file = home.file(QStringLiteral("Quelmar_Zorvent.db"));
    EXPECT_FALSE(OpenDatabase(module.conMain, home.file(QStringLiteral("missing.db"))));
    EXPECT_FALSE(module.conMain->Connected());
    EXPECT_TRUE(OpenDatabase(module.conMain, file));
    EXPECT_EQ(module.conMain->Database(), file);
    EXPECT_EQ(module.conMain->ProviderName(), QStringLiteral("SQLite"));
}

TEST_F(DataModuleTest, ApplySkinChangesTheLookOnlyWithAGoodFile)
{
    installSkins();
    installDatabase();
    TdmMain module;

    QList<QColor> windows;
    for (const QString &skin : SkinFiles) {
        ApplySkin(skin);
        EXPECT_EQ(IniOptions->SystemSkin(), skin);
        EXPECT_EQ(QApplication::palette().color(QPalette::Window), module.skinMain->LoadedPalette().color(QPalette::Window));
        EXPECT_FALSE(qApp->styleSheet().isEmpty());
        windows.append(QApplication::palette().color(QPalette::Window));
    }
    // Four skins, four looks.
    for (int i = 0; i < windows.size(); ++i)
        for (int j = i + 1; j < windows.size(); ++j)
            EXPECT_NE(windows[i], windows[j]) << i << " " << j;

    const QColor before = QApplication::palette().color(QPalette::Window);
    EXPECT_THROW(ApplySkin(QStringLiteral("Missing.skinres")), std::runtime_error);
    EXPECT_EQ(IniOptions->SystemSkin(), QStringLiteral("Caramel.skinres"));

    // A file that is not a skin changes nothing either.
    for (const QByteArray &content : {QByteArray("\x89PNG\r\n\x1a\n\0\0", 10), QByteArray("[Palette]\nWindow=#12\n"),
                                      QByteArray("[Skin]\nStyle=NoSuchStyle\n"), QByteArray("hello")}) {
        QFile bad(home.file(QStringLiteral("Custom/Bad.skinres")));
        ASSERT_TRUE(bad.open(QIODevice::WriteOnly | QIODevice::Truncate));
        bad.write(content);
        bad.close();
        EXPECT_THROW(ApplySkin(QStringLiteral("Bad.skinres")), std::runtime_error) << content.constData();
        EXPECT_EQ(IniOptions->SystemSkin(), QStringLiteral("Caramel.skinres"));
        EXPECT_EQ(QApplication::palette().color(QPalette::Window), before);
    }
}

TEST_F(DataModuleTest, AFailedSaveAtTheEndIsReportedAndDestructionGoesOn)
{
    installSkins();
    installDatabase();
    {
        TdmMain module;
        // A folder where the settings file should be cannot be replaced by a file.
        ASSERT_TRUE(QDir(home.path()).mkdir(QStringLiteral("Zorvent_Config.ini")));
    }
    EXPECT_EQ(dmMain, nullptr);
    ASSERT_EQ(prompts.shown.size(), 1);
    EXPECT_EQ(prompts.shown[0].title, QStringLiteral("错误"));
    EXPECT_TRUE(prompts.shown[0].text.contains(QStringLiteral("Zorvent_Config.ini")));
}

TEST(RichViewPublic, TheNextInsertionTakesTheAppliedFontAndEarlierTextKeepsItsOwn)
{
    TRichViewPublic helper;
    QTextEdit view;
    helper.Init(&view);
    helper.ApplyFont(QStringLiteral("黑体"), 12, Qt::red);
    view.textCursor().insertText(QStringLiteral("标题："));
    helper.ApplyFont(QStringLiteral("宋体"), 12, Qt::black);
    view.textCursor().insertText(QStringLiteral("二次函数"));
    EXPECT_EQ(helper.FontName(), QStringLiteral("宋体"));

    QList<QTextCharFormat> formats;
    QStringList texts;
    for (auto it = view.document()->begin().begin(); !it.atEnd(); ++it) {
        formats.append(it.fragment().charFormat());
        texts.append(it.fragment().text());
    }
    ASSERT_EQ(texts, (QStringList{"标题：", "二次函数"}));
    EXPECT_EQ(formats[0].fontFamilies().toStringList(), (QStringList{"黑体", "Noto Sans CJK SC"}));
    EXPECT_EQ(formats[0].fontPointSize(), 12);
    EXPECT_EQ(formats[0].foreground().color(), QColor(Qt::red));
    EXPECT_EQ(formats[1].fontFamilies().toStringList(), (QStringList{"宋体", "Noto Serif CJK SC"}));
    EXPECT_EQ(formats[1].foreground().color(), QColor(Qt::black));

    // The same font again adds no new format to the document.
    const qsizetype known = view.document()->allFormats().size();
    helper.ApplyFont(QStringLiteral("宋体"), 12, Qt::black);
    view.textCursor().insertText(QStringLiteral("的图像"));
    EXPECT_EQ(view.document()->allFormats().size(), known);

    // Without a bound view only the values are kept.
    TRichViewPublic unbound;
    unbound.ApplyFont(QStringLiteral("黑体"), 14, Qt::blue);
    EXPECT_EQ(unbound.FontSize(), 14);
    EXPECT_EQ(unbound.CharFormat().foreground().color(), QColor(Qt::blue));
}

TEST(ImageLists, EveryIndexGivesAPictureOfTheListsSize)
{
    const TcxImageList large(32, 209);
    const TcxImageList small(16, 211);
    for (const TcxImageList *list : {&large, &small}) {
        for (int i = 0; i < list->Count(); ++i) {
            const QPixmap picture = list->pixmap(i);
            ASSERT_FALSE(picture.isNull()) << i;
            ASSERT_EQ(picture.size(), QSize(list->Width(), list->Height())) << i;
        }
        EXPECT_TRUE(list->pixmap(-1).isNull());
        EXPECT_TRUE(list->icon(list->Count()).isNull());
    }
    EXPECT_EQ(large.Count(), 209);
    EXPECT_EQ(small.Count(), 211);
    EXPECT_NE(large.pixmap(TcxImageList::Capture).toImage(), large.pixmap(TcxImageList::Delete).toImage());
}

namespace {

// How sharply the picture changes from pixel to pixel: a picture drawn anew for its size has crisp edges, one
// blown up from a smaller drawing spreads each edge over several weaker steps.
double edgeEnergy(const QImage &picture)
{
    const QImage image = picture.convertToFormat(QImage::Format_ARGB32);
    double sum = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 1; x < image.width(); ++x)
            sum += std::pow(qAlpha(image.pixel(x, y)) - qAlpha(image.pixel(x - 1, y)), 2);
    }
    return sum / (image.width() * image.height());
}

double meanLightness(const QImage &picture)
{
    const QImage image = picture.convertToFormat(QImage::Format_ARGB32);
    double sum = 0;
    double weight = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            sum += qGray(p) * qAlpha(p);
            weight += qAlpha(p);
        }
    }
    return weight > 0 ? sum / weight : 0;
}

} // namespace

// The pictures come from the desktop's icon theme and are drawn anew for each display scale.
TEST(ImageLists, PicturesComeFromTheIconThemeAndStaySharpAtEveryScale)
{
    TcxImageList::UseThemeFor(QApplication::palette());
    ASSERT_TRUE(QIcon::hasThemeIcon(QStringLiteral("document-save")))
        << "the Breeze icon theme is missing: run tools/install-deps.sh";
    const TcxImageList large(32, 209);
    EXPECT_EQ(large.icon(TcxImageList::Save).name(), QStringLiteral("document-save"));
    EXPECT_EQ(large.icon(TcxImageList::Undo).name(), QStringLiteral("edit-undo"));

    for (int glyph : {int(TcxImageList::Save), int(TcxImageList::Crop), int(TcxImageList::Capture)}) {
        const QImage one = large.pixmap(glyph, 1.0).toImage();
        for (qreal scale : {1.5, 2.0}) {
            const QPixmap scaled = large.pixmap(glyph, scale);
            EXPECT_EQ(scaled.size(), QSize(32, 32) * scale) << glyph << " " << scale;
            EXPECT_EQ(scaled.devicePixelRatio(), scale);
            const QImage blownUp = one.scaled(scaled.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            EXPECT_GT(edgeEnergy(scaled.toImage()), 1.3 * edgeEnergy(blownUp)) << glyph << " " << scale;
        }
    }
}

TEST(ImageLists, ADarkSkinTakesTheLightPicturesOfTheDarkTheme)
{
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(0x3c, 0x3c, 0x3c));
    QPalette light;
    light.setColor(QPalette::Window, QColor(0xdb, 0xe7, 0xf5));
    EXPECT_EQ(TcxImageList::ThemeFor(dark), QStringLiteral("breeze-dark"));
    EXPECT_EQ(TcxImageList::ThemeFor(light), QStringLiteral("breeze"));

    const TcxImageList small(16, 211);
    TcxImageList::UseThemeFor(light);
    const double onLight = meanLightness(small.pixmap(TcxImageList::Copy).toImage());
    // The same icon object follows the theme.
    TcxImageList::UseThemeFor(dark);
    const double onDark = meanLightness(small.pixmap(TcxImageList::Copy).toImage());
    TcxImageList::UseThemeFor(QApplication::palette());
    EXPECT_GT(onDark, onLight + 60);
}
