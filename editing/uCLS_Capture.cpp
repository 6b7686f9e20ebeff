#include "editing/uCLS_Capture.h"

#include "components/db/SqlFormat.h"
#include "components/db/TUniQuery.h"
#include "components/widgets/picture/PictureModel.h"
#include "components/widgets/picture/TImageEnVect.h"
#include "components/widgets/TRzPageControl.h"
#include "components/widgets/TRzTabSheet.h"
#include "components/widgets/TcxSplitter.h"
#include "editing/CaptureItemWriter.h"
#include "editing/CapturePlacement.h"
#include "editing/CaptureSource.h"
#include "editing/PictureCommand.h"
#include "editing/imageops/Parallel.h"
#include "editing/imageops/Straighten.h"
#include "editing/imageops/Threshold.h"
#include "editing/uPiaoBaiParam.h"
#include "editing/ufraCaptureItem.h"
#include "platform/PictureCodec.h"
#include "platform/Prompts.h"
#include "platform/QtPrompts.h"
#include "store/uIniOptions.h"
#include "store/uPublic_Progress.h"
#include "store/uWinPublic.h"
#include "store/udmMain.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImageWriter>
#include <QPainter>
#include <QPointer>
#include <QSaveFile>
#include <QScopeGuard>
#include <QTabWidget>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace {

constexpr int MinCaptureSize = 10;

const QString OpenFilter = QStringLiteral("图片 (*.png *.bmp *.jpg *.jpeg *.jp2 *.j2k *.jpc);;所有文件 (*)");
const QString SaveFilter = QStringLiteral("PNG 图片 (*.png);;BMP 图片 (*.bmp);;JPEG 图片 (*.jpg *.jpeg)");

TRzTabSheet *sheetOf(QTabWidget *pages, int index)
{
    return qobject_cast<TRzTabSheet *>(pages->widget(index));
}

// The picture as the learner sees it, with alpha laid over white: the tools work on opaque pictures.
QImage opaque(const QImage &image)
{
    if (!image.hasAlphaChannel())
        return image.convertToFormat(QImage::Format_RGB32);
    QImage result(image.size(), QImage::Format_RGB32);
    result.fill(Qt::white);
    QPainter painter(&result);
    painter.drawImage(0, 0, image);
    return result;
}

// Runs `work(i)` for i in [0, count) on `threads` threads (0: one per core) and lets `ready(i)` run on
// the calling thread for each i in order, as soon as that one is done.
void forEachInOrder(int count, int threads, const std::function<void(int)> &work, const std::function<void(int)> &ready)
{
    if (count <= 0)
        return;
    const int helpers = std::clamp(threads < 1 ? ImageOps::defaultThreadCount() : threads, 1, count);
    std::mutex mutex;
    std::condition_variable finished;
    std::vector<char> done(size_t(count), 0);
    std::atomic<int> next{0};
    {
        std::vector<std::jthread> workers;
        for (int t = 0; t < helpers; ++t) {
            workers.emplace_back([&] {
                for (int i = next++; i < count; i = next++) {
                    work(i);
                    std::lock_guard lock(mutex);
                    done[size_t(i)] = 1;
                    finished.notify_all();
                }
            });
        }
        for (int i = 0; i < count; ++i) {
            {
                std::unique_lock lock(mutex);
                finished.wait(lock, [&] { return done[size_t(i)] != 0; });
            }
            ready(i);
        }
    }
}

} // namespace

TCapture::TCapture(QTabWidget *ipc, TKioScreenCapture *iKioCapture, QObject *parent)
    : QObject(parent)
    , m_displayPC(ipc)
    , m_ownSource(std::make_unique<KioCaptureSource>(iKioCapture))
    , m_source(m_ownSource.get())
{
    if (dmMain)
        connect(dmMain, &TdmMain::DatabaseReplaced, this, &TCapture::dmMainDatabaseReplaced);
}

TCapture::TCapture(QTabWidget *ipc, CaptureSource *source, QObject *parent)
    : QObject(parent)
    , m_displayPC(ipc)
    , m_source(source)
{
    if (dmMain)
        connect(dmMain, &TdmMain::DatabaseReplaced, this, &TCapture::dmMainDatabaseReplaced);
}

TCapture::~TCapture() = default;

void TCapture::dmMainDatabaseReplaced()
{
    for (int i = 0; i < ItemCount(); ++i) {
        TfraCaptureItem *item = GetItem(i);
        if (!item)
            continue;
        RunGuarded([&] {
            const auto stored = OpenSQL(FormatSQL(QStringLiteral("select MuLuID from TiMu where TiMuID=%s"), {item->ID()}));
            if (!stored->IsEmpty()) {
                item->setMuLuID(stored->Fields(0).AsString());
                return;
            }
            item->setID(NewID());
            sheetOf(m_displayPC, i)->setHint(item->ID());
            for (int p = 0; p < item->pcCaptureItemImgs->PageCount(); ++p)
                item->pcCaptureItemImgs->Pages(p)->setHint(NewID());
            if (!item->MuLuID().isEmpty() && !CaptureItemWriter::nodeExists(item->MuLuID()))
                item->setMuLuID(QString());
        });
    }
}

std::function<QString()> &TCapture::OpenFileChooser()
{
    static std::function<QString()> chooser = [] {
        return QtPrompts::choosePictureFile(false, OpenFilter);
    };
    return chooser;
}

std::function<QString()> &TCapture::SaveFileChooser()
{
    static std::function<QString()> chooser = [] {
        return QtPrompts::choosePictureFile(true, SaveFilter);
    };
    return chooser;
}

int TCapture::ItemCount() const
{
    return m_displayPC->count();
}

TfraCaptureItem *TCapture::GetItem(int i) const
{
    if (i < 0 || i >= ItemCount())
        return nullptr;
    TRzTabSheet *sheet = sheetOf(m_displayPC, i);
    return sheet ? qobject_cast<TfraCaptureItem *>(sheet->Control()) : nullptr;
}

TfraCaptureItem *TCapture::CurItem() const
{
    return GetItem(m_displayPC->currentIndex());
}

TImageEnVect *TCapture::CurImg() const
{
    TfraCaptureItem *item = CurItem();
    return item ? item->CurImg() : nullptr;
}

bool TCapture::ItemExists(const QString &iid) const
{
    for (int i = 0; i < ItemCount(); ++i) {
        if (TRzTabSheet *sheet = sheetOf(m_displayPC, i); sheet && sheet->Hint() == iid)
            return true;
    }
    return false;
}

void TCapture::ResortItems()
{
    for (int i = 0; i < ItemCount(); ++i)
        m_displayPC->setTabText(i, QStringLiteral("内容%1").arg(i + 1));
}

bool TCapture::HasItemWithoutMuLu() const
{
    for (int i = 0; i < ItemCount(); ++i) {
        if (TfraCaptureItem *item = GetItem(i); item && item->MuLuID().isEmpty())
            return true;
    }
    return false;
}

TfraCaptureItem *TCapture::CreateCaptureItem(const QString &iid)
{
    if (!iid.isEmpty() && ItemExists(iid)) {
        ShowWarning(QStringLiteral("该题目已经存在于编辑列表中！"));
        return nullptr;
    }
    auto *sheet = new TRzTabSheet(m_displayPC);
    m_displayPC->addTab(sheet, QString());
    auto *item = new TfraCaptureItem;
    sheet->setControl(item);
    item->Init(iid);
    sheet->setHint(item->ID());
    item->splitCaptureItem->CloseSplitter();
    ResortItems();
    m_displayPC->setCurrentWidget(sheet);
    return item;
}

void TCapture::CaptureBMP(int aType)
{
    if (m_busy)
        return;
    if (aType >= NewPicture && ItemCount() == 0) {
        ShowWarning(QStringLiteral("必须存在一个新内容才能够进行后续动作!\r您可以先按F2截取一个新项或添加一个空白项:)"));
        return;
    }
    RunGuarded([&] {
        const std::unique_ptr<QImage> captured = m_source ? m_source->CaptureSelection() : nullptr;
        if (!captured || captured->width() < MinCaptureSize || captured->height() < MinCaptureSize)
            return;
        // The picture goes in by its pixels; the scale of the screen it was taken on goes with the picture.
        const qreal displayScale = captured->devicePixelRatio();
        QImage capture = captured->convertToFormat(QImage::Format_RGB32);
        capture.setDevicePixelRatio(1);

        TfraCaptureItem *item = aType == NewItem ? CreateCaptureItem(QString()) : CurItem();
        if (!item)
            return;
        // The captured layer is to be dragged to its place, not erased: a running eraser ends first.
        if (item->State() == otEraser)
            item->ClearEraser();
        TImageEnVect *view = (aType == NewItem || aType == NewPicture) ? item->AddImg() : item->CurImg();
        // A strip or a replacement on an item without a picture becomes its first picture.
        if (!view)
            view = item->AddImg();
        PictureModel *picture = view->Picture();
        view->commitText();
        const bool hadPicture = !picture->isEmpty();
        const PictureState before = picture->state();
        if (aType == BelowCurImg && hadPicture) {
            CapturePlacement::appendBelow(*picture, capture);
        } else {
            if (aType == ReplaceCurImg && hadPicture)
                CapturePlacement::replace(*picture, capture);
            else
                CapturePlacement::putAsLayer(*picture, capture);
            picture->setDisplayScale(displayScale);
        }
        if (hadPicture)
            PictureCommand::record(picture, before, QStringLiteral("截图"));
        view->Update();
        view->setMouseInteract(TImageEnVect::miMoveLayers | TImageEnVect::miResizeLayers);
    });
}

void TCapture::LoadImage(int tag)
{
    if (m_busy || (tag == 0 && !CurItem()))
        return;
    const QString fileName = OpenFileChooser()();
    QImage loaded;
    if (!fileName.isEmpty()) {
        try {
            loaded = opaque(PictureCodec::decodeFile(fileName));
        } catch (const PictureCodecError &error) {
            ShowError(QStringLiteral("无法打开图片文件：%1\r%2")
                          .arg(QDir::toNativeSeparators(fileName), QString::fromUtf8(error.what())));
            return;
        }
    }
    TfraCaptureItem *item = tag == 0 ? CurItem() : CreateCaptureItem(QString());
    if (!item)
        return;
    TImageEnVect *view = item->AddImg();
    if (!loaded.isNull()) {
        view->Picture()->setImage(loaded);
        view->Update();
    }
}

void TCapture::SaveAsImage()
{
    TImageEnVect *view = CurImg();
    if (m_busy || !view || view->IsEmpty() || view->Picture()->isUndecodable())
        return;
    QString fileName = SaveFileChooser()();
    if (fileName.isEmpty())
        return;
    RunGuarded([&] {
        QString suffix = QFileInfo(fileName).suffix().toLower();
        if (suffix.isEmpty()) {
            fileName += QStringLiteral(".png");
            suffix = QStringLiteral("png");
        }
        view->commitText();
        // A copy with the layers and the objects in; the picture on screen keeps its layers.
        const QImage flat = view->Picture()->flattened(true);
        QByteArray bytes;
        if (suffix == QLatin1String("png")) {
            bytes = PictureCodec::encodePng(flat);
        } else if (suffix == QLatin1String("bmp")) {
            bytes = PictureCodec::encodeBmp(flat);
        } else if (suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg")) {
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            QImageWriter writer(&buffer, "jpeg");
            writer.setQuality(90);
            if (!writer.write(flat))
                bytes.clear();
        } else {
            ShowError(QStringLiteral("不支持的图片格式：%1\r请使用 .png、.bmp 或 .jpg。").arg(suffix));
            return;
        }
        QSaveFile file(fileName);
        if (bytes.isEmpty() || !file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
            ShowError(QStringLiteral("图片无法保存：%1").arg(QDir::toNativeSeparators(fileName)));
    });
}

template<typename Step>
void TCapture::runItemBatch(const QString &hint, int steps, Step step)
{
    std::unique_ptr<TfrmPublic_Progress> ownProgress;
    TfrmPublic_Progress *progress = frmPublic_Progress;
    if (!progress) {
        ownProgress = std::make_unique<TfrmPublic_Progress>();
        progress = ownProgress.get();
    }
    // The progress window drops the learner's input while it shows.
    m_busy = true;
    const auto end = qScopeGuard([&] {
        progress->close();
        m_busy = false;
    });
    progress->init(hint, steps);
    progress->show();
    RunGuarded([&] { step(progress); });
}

void TCapture::runPictureBatch(Batch batch)
{
    if (m_busy || ItemCount() == 0)
        return;
    // What every item holds now, read once: a tab closed meanwhile leaves its guarded pointer empty.
    struct Job {
        QPointer<TImageEnVect> view;
        int item = 0;
        quint64 revision = 0;
        QImage input;
        QImage output;
    };
    std::vector<Job> jobs;
    QList<QPointer<TfraCaptureItem>> items;
    for (int i = 0; i < ItemCount(); ++i) {
        TfraCaptureItem *item = GetItem(i);
        items.append(item);
        if (!item)
            continue;
        for (int p = 0; TImageEnVect *view = item->GetImg(p); ++p) {
            if (view->IsEmpty() || view->Picture()->isUndecodable())
                continue;
            view->commitText();
            jobs.push_back({view, i, view->Picture()->revision(), view->Picture()->flattened(), QImage()});
        }
    }
    const int winSize = IniOptions ? IniOptions->ConstPiaoBai_WinSize() : 20;
    const int offset = IniOptions ? IniOptions->ConstPiaoBai_Offset() : 20;

    runItemBatch(batch == Batch::Straighten ? QStringLiteral("开始水平调整...") : QStringLiteral("开始漂白..."),
                 int(items.size()), [&](TfrmPublic_Progress *progress) {
        int stepped = 0;
        const auto stepTo = [&](int item) {
            for (; stepped < item; ++stepped)
                progress->StepIt();
        };
        forEachInOrder(
            int(jobs.size()), BatchThreads,
            [&](int i) {
                Job &job = jobs[size_t(i)];
                if (batch == Batch::BlankOut) {
                    job.output = ImageOps::blankOut(job.input, winSize, offset, 1);
                } else {
                    const ImageOps::Straightened result = ImageOps::straighten(job.input, 1);
                    if (result.turned)
                        job.output = result.image;
                }
            },
            [&](int i) {
                Job &job = jobs[size_t(i)];
                stepTo(job.item);
                // Left out: a picture closed meanwhile, or changed since its copy was taken.
                if (!job.view || job.output.isNull() || job.view->Picture()->revision() != job.revision)
                    return;
                PictureModel *picture = job.view->Picture();
                const PictureState before = picture->state();
                picture->setImage(job.output);
                PictureCommand::record(picture, before,
                                       batch == Batch::Straighten ? QStringLiteral("水平") : QStringLiteral("漂白"));
                job.view->Update();
                job.input = QImage();
                job.output = QImage();
            });
        stepTo(int(items.size()));
    });
}

void TCapture::HorizontalAll()
{
    runPictureBatch(Batch::Straighten);
}

void TCapture::PiaoBaiAll()
{
    runPictureBatch(Batch::BlankOut);
}

void TCapture::SaveAll()
{
    if (m_busy || ItemCount() == 0)
        return;
    QString node;
    if (HasItemWithoutMuLu()) {
        node = TfraCaptureItem::MuLuPicker()();
        if (node.isEmpty()) {
            ShowWarning(QStringLiteral("没有能储存的目录!"));
            return;
        }
    }
    QList<QPointer<TfraCaptureItem>> items;
    for (int i = 0; i < ItemCount(); ++i)
        items.append(GetItem(i));

    // The changed pictures are flattened here and encoded on all threads; each item is saved, in tab order,
    // as soon as its last picture is encoded, so the database writes of the first items overlap the encoding
    // of the later ones, and each save finds its pictures encoded and only writes them.
    struct Encoding {
        QPointer<PictureModel> picture;
        quint64 revision = 0;
        QImage flat;
        QByteArray png;
        qreal displayScale = 1;
    };
    std::vector<Encoding> encodings;
    std::vector<int> lastEncoding(size_t(items.size()), -1);
    for (qsizetype k = 0; k < items.size(); ++k) {
        const auto &item = items[k];
        for (int p = 0; item && item->GetImg(p); ++p) {
            TImageEnVect *view = item->GetImg(p);
            PictureModel *picture = view->Picture();
            if (view->IsEmpty() || picture->hasStoredBytes())
                continue;
            item->ImgMergeAll(view);
            encodings.push_back({picture, picture->revision(), picture->flattened(), QByteArray(), picture->displayScale()});
            lastEncoding[size_t(k)] = int(encodings.size()) - 1;
        }
    }

    runItemBatch(QStringLiteral("开始保存..."), int(items.size()), [&](TfrmPublic_Progress *progress) {
        qsizetype saved = 0;
        const auto saveUpTo = [&](int encoded) {
            for (; saved < items.size() && lastEncoding[size_t(saved)] <= encoded; ++saved) {
                if (const auto &item = items[saved]) {
                    if (item->MuLuID().isEmpty()) {
                        item->setMuLuID(node);
                        item->Save(0);
                    } else {
                        item->Save(1);
                    }
                }
                progress->StepIt();
            }
        };
        forEachInOrder(
            int(encodings.size()), BatchThreads,
            [&](int i) {
                Encoding &encoding = encodings[size_t(i)];
                try {
                    encoding.png = PictureCodec::encodePng(encoding.flat, encoding.displayScale);
                } catch (const PictureCodecError &) {
                    // The item's own save encodes it again and reports what is wrong.
                }
            },
            [&](int i) {
                Encoding &encoding = encodings[size_t(i)];
                if (encoding.picture && !encoding.png.isEmpty())
                    encoding.picture->setEncodedPng(encoding.png, encoding.revision);
                encoding.flat = QImage();
                encoding.png = QByteArray();
                saveUpTo(i);
            });
        saveUpTo(int(encodings.size()));
    });
}

void TCapture::SetPiaoPaiParam()
{
    if (!m_busy)
        SetPiaoBaiParamModal(m_displayPC);
}

void TCapture::ClearAll()
{
    if (m_busy || ItemCount() == 0 || AskYesNo(QStringLiteral("确认要清空所有编辑内容吗?")) != Prompts::IdYes)
        return;
    for (int i = ItemCount() - 1; i >= 0; --i)
        delete m_displayPC->widget(i);
}
