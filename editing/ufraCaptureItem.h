#pragma once

#include "editing/TOTState.h"

#include <QPointF>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

class EraserTool;
class PictureTool;
class QFrame;
class QKeyEvent;
class QMouseEvent;
struct PictureState;
struct ToolContext;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class TImageEnVect;
class TRichViewEdit;
class TRzPageControl;
class TRzTabSheet;
class TcxSplitter;


// The editor of one study item: title, level, keywords, content and its pictures, one picture tab each,
// in the order they are stored. It loads a stored item, saves the item with its pictures, shows a
// formatted preview and hands the current picture to text recognition.
//
// Saving encodes every changed picture first and then writes the item row and all its pictures in one
// transaction, so a failure leaves the stored item as it was. A picture nobody changed since it was loaded
// or saved is written back with its stored bytes; a stored picture that cannot be decoded shows a
// placeholder and is written back unchanged.
class TfraCaptureItem : public QWidget
{
    Q_OBJECT

public:
    explicit TfraCaptureItem(QWidget *parent = nullptr);
    ~TfraCaptureItem() override;

    QString ID() const { return FID; }
    void setID(const QString &value) { FID = value; }
    QString MuLuID() const { return FMuLuID; }
    void setMuLuID(const QString &value) { FMuLuID = value; }
    QString Keywords() const;
    void setKeywords(const QString &value);
    QString Topic() const;
    void setTopic(const QString &value);
    // Every line of the memo followed by "\r\n", so a content that is not empty ends with one.
    QString Content() const;
    // The memo's lines become the text split at its line breaks.
    void setContent(const QString &value);
    int Level() const;
    void setLevel(int value);
    // The picture view on the active picture tab; nullptr without picture tabs.
    TImageEnVect *CurImg() const;
    bool SplitterClosed() const { return FSplitterClosed; }
    void setSplitterClosed(bool value) { FSplitterClosed = value; }
    TOTState State() const { return FState; }
    void setState(TOTState value) { FState = value; }

    // Sets up a new item with `iid` as its key, a new key when it is empty.
    void Init(const QString &iid);
    // A new picture tab, last, active, with `iimgID` as its picture's key (a new key when empty); its
    // view holds no picture yet.
    TImageEnVect *AddImg(const QString &iimgID = QString());
    // The picture view on tab `pageIndex`; nullptr outside the tabs.
    TImageEnVect *GetImg(int pageIndex) const;
    // Flattens the picture of `iimg` (the current picture when nullptr): vector objects drawn in, the
    // selection dropped, all layers merged into one.
    void ImgMergeAll(TImageEnVect *iimg = nullptr);
    // Removes all pictures after the learner has confirmed it.
    void ClearImgs();
    // Fills a new editor with the stored item `iid`, each picture on its own tab in stored order. A picture
    // that cannot be decoded gets a placeholder tab and a warning. Database errors reach the caller before
    // anything in the editor has changed.
    void LoadTi(const QString &iid);
    // Stores the item and its pictures: 1 updates the stored item, 0 inserts it. An item without a
    // catalogue node asks for one first. Failures are shown to the learner; false when nothing was stored.
    bool Save(int sType);
    // Writes the item's preview into `editor`: title, content, keywords and the pictures as merged copies.
    void Preview(TRichViewEdit *editor);
    // Recognises the text of the current picture; what the learner accepts is added to the content.
    void OCR();

    // The picture tools, each on the current picture (the tool panel's buttons). The selection tools
    // work in two steps: the first call sets the state and a way of selecting, a call with a selection,
    // or Enter in the picture, applies them.
    void Horizontal(); // every picture of the item
    void HorizontalSingle(TImageEnVect *img);
    void PiaoBai(); // every picture of the item
    void PiaoBaiSingle(TImageEnVect *img);
    void PiaoBai_Sel();
    void PiaoBai_Sel_Inverse();
    void Crop();
    void Undo();
    void Redo();
    void Sel_Fill(qint8 tag);
    void Sel_Copy();
    void Sel_Paste();
    void Eraser(int ew);
    void ClearEraser();
    void Obj_Sel();
    void Obj_Del();
    void Draw_Ractangle();
    void Draw_Line();
    void Draw_PolyLine();
    void Draw_Text(int fs);

    // The picture views' events. A key handler returns true when it has consumed the key.
    bool ImgKeyPress(TImageEnVect *img, QKeyEvent *event);
    void ImgMouseDown(TImageEnVect *img, QMouseEvent *event, const QPointF &point);
    void ImgMouseMove(TImageEnVect *img, QMouseEvent *event, const QPointF &point);
    void ImgMouseUp(TImageEnVect *img, QMouseEvent *event, const QPointF &point);
    void ImgNewObject(TImageEnVect *img, int handle, const PictureState &before);

    // Renumbers the picture tabs' captions after their positions; the pictures' keys stay.
    void RenumberImgTabs();

    // Asks for the catalogue node of an item saved without one: the catalogue picker, unless replaced.
    static std::function<QString()> &MuLuPicker();

    // Components.
    QWidget *layoutCtrlCaptureItem = nullptr;
    QPushButton *popupEdtPreview = nullptr;
    QPushButton *btnClearAllImages = nullptr;
    QSpinBox *spinEdtLevel = nullptr;
    QLineEdit *txtEdtKeywords = nullptr;
    QLineEdit *txtEdtTopic = nullptr;
    QPlainTextEdit *mmoContent = nullptr;
    TcxSplitter *splitCaptureItem = nullptr;
    TRzPageControl *pcCaptureItemImgs = nullptr;
    QFrame *popupPreview = nullptr; // the pop-up that shows richEdtPreview
    TRichViewEdit *richEdtPreview = nullptr;
    TImageEnVect *imgChange = nullptr;

    // Handle of the vector object made by the last copy; -1 when there is none.
    int hobj = -1;

public slots:
    void popupEdtPreviewPropertiesInitPopup();
    void btnClearAllImagesClick();
    void splitCaptureItemAfterClose();
    void splitCaptureItemAfterOpen();
    void pcCaptureItemImgsChange();
    void pcCaptureItemImgsClose();
    void pcCaptureItemImgsEndDrag();

private:
    void FrameCreate();
    TImageEnVect *viewOf(TRzTabSheet *page) const;
    ToolContext contextFor(TImageEnVect *view);
    // Runs `tool` on `view` (the current picture when nullptr); nothing without a picture.
    void runTool(PictureTool &tool, TImageEnVect *view = nullptr);
    void runTool(PictureTool &&tool, TImageEnVect *view = nullptr) { runTool(tool, view); }
    void bindView(TImageEnVect *view);

    std::unique_ptr<EraserTool> m_eraser;

    QString FID;
    QString FMuLuID;
    // The title and keywords as last set by the program, given back while the learner has not edited them.
    QString m_topicAsSet;
    QString m_keywordsAsSet;
    bool FSplitterClosed = false;
    TOTState FState = otNone;
};
