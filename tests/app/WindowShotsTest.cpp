// Pictures of every window in every skin, for the eye: not part of the suite. Run it on purpose, once per
// display scale, and look at what it wrote:
//
//   ZORVENT_SHOTS_DIR=/tmp/shots QT_SCALE_FACTOR=2 build/tests/test_app --gtest_also_run_disabled_tests --gtest_filter='WindowShots.*'
//
// Each picture is named <skin>-x<scale>-<window>.png. The windows show sample content: a category with a
// small catalogue, an item with a picture, text in every box.

#include "ItemDatabaseFixture.h"
#include "TextPicture.h"

#include "app/uCustomHotKey.h"
#include "app/uJiHua_Sel.h"
#include "app/uPlayContent.h"
#include "app/ufraJiHua.h"
#include "app/uSplash.h"
#include "components/db/CheckColumnModel.h"
#include "components/db/SqlFormat.h"
#include "components/db/TUniQuery.h"
#include "components/widgets/picture/TImageEnVect.h"
#include "components/widgets/TRichViewEdit.h"
#include "components/widgets/TdxSkinController.h"
#include "editing/uOCR.h"
#include "editing/ufraCaptureItem.h"
#include "platform/ChineseFonts.h"
#include "platform/PictureCodec.h"
#include "platform/QtPrompts.h"
#include "store/uMuLu_Sel.h"
#include "store/uPublic_Progress.h"
#include "store/ufraNav.h"
#include "store/udmMain.h"
#include "texts/UDevExpressToChinese.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

namespace {

class WindowShots : public ItemDatabaseTest
{
protected:
    void SetUp() override
    {
        ItemDatabaseTest::SetUp();
        ChineseFonts::installSubstitutes();
        InstallQtChineseTranslations(*QCoreApplication::instance());
        QDir(home.path()).mkpath(QStringLiteral("Custom"));
        QFile::copy(QStringLiteral(ZORVENT_SOURCE_DIR "/assets/Custom/face.png"), home.file(QStringLiteral("Custom/face.png")));

        addCategory(QStringLiteral("C1"), QStringLiteral("初二物理"));
        addCategory(QStringLiteral("C2"), QStringLiteral("初二数学"));
        addNode(QStringLiteral("N1"), QStringLiteral("C1"), QStringLiteral("第一章 声现象"));
        addNode(QStringLiteral("N2"), QStringLiteral("C1"), QStringLiteral("第二章 光现象"));
        RunSQL(QStringLiteral("insert into JieGou(MuLuID,PID,MuLu,FenLeiID) values('N3','N2','光的反射','C1')"));
        RunSQL(QStringLiteral("insert into JieGou(MuLuID,PID,MuLu,FenLeiID) values('N4','N2','平面镜成像','C1')"));
        RunSQL(FormatSQL(QStringLiteral("Insert into TiMu(TiMuID,MuLuID,RiQi,Level_TiMu,Topic,Keywords,NeiRong) "
                                        "values(%s,%s,%s,%D,%s,%s,%s)"),
                         {"T1", "N3", "2013-03-07", 2, "光的反射定律", "反射 入射角",
                          "反射光线、入射光线和法线在同一平面内；\r\n反射角等于入射角。\r\n"}));
        const QSize size(560, 150);
        addPicture(QStringLiteral("P1"), QStringLiteral("T1"), 0,
                   PictureCodec::encodePng(TextPicture::render(
                       TextPicture::pageLines(QStringLiteral("一束光射到平面镜上，入射角为三十度，反射角是多少度？"), size), size)));
        // The same page as a capture on a screen of display scale 2 has it: twice the pixels, kept sharp at
        // that scale.
        QImage sharp(size * 2, QImage::Format_RGB32);
        sharp.setDevicePixelRatio(2);
        sharp.fill(Qt::white);
        {
            QPainter painter(&sharp);
            painter.setFont(TextPicture::font());
            const QStringList lines = TextPicture::pageLines(QStringLiteral("在图中画出反射光线，并标出反射角的大小。"), size);
            for (int i = 0; i < lines.size(); ++i)
                painter.drawText(TextPicture::Margin, TextPicture::Margin + TextPicture::PixelSize + i * TextPicture::LinePitch,
                                 lines.at(i));
        }
        addPicture(QStringLiteral("P2"), QStringLiteral("T1"), 1, PictureCodec::encodePng(sharp, 2));
        RunSQL(QStringLiteral("insert into JiHua(JiHuaID,MingCheng,RiQi,IDS) values('J1','第一周复习','2013-03-07','')"));
        RunSQL(QStringLiteral("insert into JiHua(JiHuaID,MingCheng,RiQi,IDS) values('J2','期中考试前的错题','2013-04-20','')"));

        m_folder = qEnvironmentVariable("ZORVENT_SHOTS_DIR", QStringLiteral("/tmp/zorvent-shots"));
        QDir().mkpath(m_folder);
        m_scale = qEnvironmentVariable("QT_SCALE_FACTOR", QStringLiteral("1"));
    }

    void TearDown() override
    {
        m_windows.clear();
        ItemDatabaseTest::TearDown();
    }

    void applySkin(const QString &fileName)
    {
        dmMain->skinMain->LoadFromFile(QStringLiteral(ZORVENT_SOURCE_DIR "/assets/Custom/") + fileName);
        dmMain->skinMain->setUseSkins(true);
        m_skin = QFileInfo(fileName).completeBaseName();
    }

    void shoot(QWidget *window, const QString &name)
    {
        window->show();
        QTest::qWait(50);
        const QString file = QStringLiteral("%1/%2-x%3-%4.png").arg(m_folder, m_skin, m_scale, name);
        EXPECT_TRUE(window->grab().save(file)) << file.toStdString();
    }

    template<typename T>
    T *keep(std::unique_ptr<T> window)
    {
        T *raw = window.get();
        m_windows.push_back(std::unique_ptr<QWidget>(window.release()));
        return raw;
    }

    void shootAll()
    {
        shoot(keep(std::make_unique<TfrmSplash>()), QStringLiteral("splash"));

        auto *ocr = keep(std::make_unique<TfrmOCR>());
        const QSize page(560, 150);
        ocr->LoadPicture(TextPicture::render(TextPicture::pageLines(QStringLiteral("光的反射定律"), page), page));
        ocr->mmoOCR->setPlainText(QStringLiteral("反射光线、入射光线和法线在同一平面内；\n反射角等于入射角。"));
        ocr->setWindowState(Qt::WindowNoState);
        ocr->resize(1000, 560);
        shoot(ocr, QStringLiteral("ocr"));

        auto *editor = keep(std::make_unique<TfraCaptureItem>());
        editor->LoadTi(QStringLiteral("T1"));
        editor->resize(900, 640);
        shoot(editor, QStringLiteral("editor"));
        editor->popupEdtPreviewPropertiesInitPopup();
        shoot(editor->popupPreview, QStringLiteral("editor-preview"));
        editor->richEdtPreview->ScrollTo(editor->richEdtPreview->verticalScrollBar()->maximum());
        shoot(editor->popupPreview, QStringLiteral("editor-preview-end"));
        editor->popupPreview->hide();

        auto *player = keep(std::make_unique<TfrmPlayContent>());
        player->iids = {QStringLiteral("T1")};
        player->setWindowState(Qt::WindowNoState);
        player->resize(1000, 600);
        player->show();
        player->LoadItem();
        player->tag = 0;
        player->play();
        shoot(player, QStringLiteral("player"));

        dmMain->qryFenLei->Open();
        auto *host = keep(std::make_unique<QWidget>());
        auto *nav = new TfraNav(host);
        nav->Init(true);
        host->resize(300, 360);
        nav->resize(host->size());
        nav->setCurFenLeiID(QStringLiteral("C1"));
        nav->setCurMuLuID(QStringLiteral("N3"));
        shoot(host, QStringLiteral("catalogue"));

        auto *picker = keep(std::make_unique<TfrmMuLu_Sel>());
        shoot(picker, QStringLiteral("picker"));

        dmMain->qryJiHua->Open();
        auto *planHost = keep(std::make_unique<QWidget>());
        auto *plans = new TfraJiHua(planHost);
        plans->Init();
        plans->Sel_All(0);
        plans->tbViewJiHuaModel->setCheckValue(1, 1);
        planHost->resize(280, 300);
        plans->resize(planHost->size());
        shoot(planHost, QStringLiteral("plans"));
        shoot(keep(std::make_unique<TfrmJiHua_Sel>()), QStringLiteral("plan-chooser"));
        shoot(keep(std::make_unique<TfrmCustomHotKey>()), QStringLiteral("hot-keys"));

        auto *progress = keep(std::make_unique<TfrmPublic_Progress>());
        progress->init(QStringLiteral("开始保存..."), 10);
        for (int i = 0; i < 4; ++i)
            progress->StepIt();
        shoot(progress, QStringLiteral("progress"));
        progress->hide();

        const struct {
            Prompts::Icon icon;
            Prompts::Buttons buttons;
            const char *title;
            const char *text;
            const char *name;
        } boxes[] = {
            {Prompts::Icon::Error, Prompts::Buttons::Ok, "错误", "没有能储存的目录!", "box-error"},
            {Prompts::Icon::Warning, Prompts::Buttons::YesNo, "提示",
             "分类删除后，其包含的目录及内容也将全部删除，\r确认要删除当前分类吗？", "box-question"},
            {Prompts::Icon::Information, Prompts::Buttons::Ok, "提示", "备份完成!", "box-info"},
        };
        for (const auto &b : boxes) {
            auto box = QtPrompts::makeMessageBox(QString::fromUtf8(b.title), QString::fromUtf8(b.text), b.icon, b.buttons);
            shoot(keep(std::move(box)), QString::fromLatin1(b.name));
        }

        // Qt's file dialog over a folder with a sub-folder and two pictures.
        QTemporaryDir files;
        QDir(files.path()).mkdir(QStringLiteral("第一章 声现象"));
        for (const char *name : {"光的反射.png", "平面镜成像的特点.png"}) {
            QFile file(files.filePath(QString::fromUtf8(name)));
            file.open(QIODevice::WriteOnly);
            file.write(QByteArray(123456, 'x'));
        }
        auto *dialog = keep(std::make_unique<QFileDialog>(nullptr, QString(), files.path(),
                                                          QStringLiteral("图片 (*.png *.bmp *.jpg *.jpeg *.jp2 *.j2k *.jpc);;所有文件 (*)")));
        dialog->setOption(QFileDialog::DontUseNativeDialog);
        QtPrompts::prepareFileDialog(*dialog);
        dialog->show();
        QTest::qWait(300);
        shoot(dialog, QStringLiteral("file-dialog"));

        auto *input = keep(QtPrompts::makeInputDialog(QStringLiteral("创建分类"),
                                                      QStringLiteral("请根据您的年级、学期、学科创建一个分类："),
                                                      QStringLiteral("初三化学")));
        shoot(input, QStringLiteral("input"));

        m_windows.clear();
    }

    QString m_folder;
    QString m_scale;
    QString m_skin;
    std::vector<std::unique_ptr<QWidget>> m_windows;
};

} // namespace

TEST_F(WindowShots, DISABLED_Write)
{
    const QStringList skins = QDir(QStringLiteral(ZORVENT_SOURCE_DIR "/assets/Custom"))
                                  .entryList({QStringLiteral("*.skinres")}, QDir::Files, QDir::Name);
    ASSERT_FALSE(skins.isEmpty());
    for (const QString &skin : skins) {
        SCOPED_TRACE(skin.toStdString());
        applySkin(skin);
        shootAll();
    }
}
