#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class CaptureSource;
class QTabWidget;
class TImageEnVect;
class TKioScreenCapture;
class TfraCaptureItem;

// The list of study items being edited: one tab of the main window's item page control per item, each
// holding one item editor, in tab order. It turns screen captures into items and pictures, opens picture
// files into items, saves the current picture to a file, straightens, blanks out and saves all items under
// the progress window, and empties the list.
//
// The list keeps no state of its own: the items are the tabs of `DisplayPC`, each tab's hint (its
// TRzTabSheet's Hint) holding the item's key. Neither the page control nor the capture source is owned.
//
// While a batch runs, user input to the program is discarded and Busy() is true (the main window refuses
// hot keys then); items are held by guarded pointers, so one closed meanwhile is left out.
class TCapture : public QObject
{
    Q_OBJECT

public:
    // The capture modes of CaptureBMP, the tags of the main window's four capture actions: where a capture
    // goes, not how the screen capture component takes it (its own modes are its capture methods).
    enum CaptureMode {
        NewItem = 0,        // "截取新内容(F2)"
        NewPicture = 1,     // "附加到当前内容（独立图片）(F3)"
        BelowCurImg = 2,    // "附加到当前图片(Ctrl+F2)"
        ReplaceCurImg = 3,  // "取代当前图片(F5)"
    };

    // Over the main window's page control and its screen capture component.
    TCapture(QTabWidget *ipc, TKioScreenCapture *iKioCapture, QObject *parent = nullptr);
    // Over any capture source (tests give a fake one).
    TCapture(QTabWidget *ipc, CaptureSource *source, QObject *parent = nullptr);
    ~TCapture() override;

    QTabWidget *DisplayPC() const { return m_displayPC; }

    // The item on the active tab; nullptr without tabs.
    TfraCaptureItem *CurItem() const;
    // The current item's current picture view; nullptr without an item or a picture.
    TImageEnVect *CurImg() const;
    int ItemCount() const;
    // The item on tab `i` (0-based); nullptr outside the tabs.
    TfraCaptureItem *GetItem(int i) const;

    // A new item tab with key `iid` (a new key when empty), active, its picture area folded; nullptr and
    // "该题目已经存在于编辑列表中！" when an item of that key is open already.
    TfraCaptureItem *CreateCaptureItem(const QString &iid);
    bool ItemExists(const QString &iid) const;
    // Captions every tab "内容%D" after its position.
    void ResortItems();
    bool HasItemWithoutMuLu() const;

    // Takes a capture from the source and puts it in by `aType` (CaptureMode). Captures under 10 pixels
    // either way are dropped. A strip or a replacement on an item without a picture becomes its first
    // picture. Changing a picture the item had is one undo step of that picture. A running eraser ends
    // first, so that the captured layer is dragged to its place rather than erased.
    void CaptureBMP(int aType);
    // Opens a picture file (PNG, BMP, JPEG, JPEG 2000) into the current item (0) or a new item (1). A
    // cancelled choice leaves an empty picture tab; an unreadable file is reported by name and changes
    // nothing.
    void LoadImage(int tag);
    // Writes the current picture, flattened with its layers and objects, to a file whose extension
    // chooses the format (PNG, BMP, JPEG; PNG when it has none). The picture on screen stays as it is.
    void SaveAsImage();

    // Straighten, blank out and save every item under the progress window. Pictures are worked on in
    // parallel on BatchThreads threads (0: every core); the items change in tab order on this thread.
    void HorizontalAll();
    void PiaoBaiAll();
    void SaveAll();
    // The blanking parameter dialog, modal.
    void SetPiaoPaiParam();
    // Closes every item after "确认要清空所有编辑内容吗?" is answered Yes; nothing is saved.
    void ClearAll();

    // After a restore put another database in place: an item whose key the database does not hold takes
    // new keys for itself and its pictures, so that saving stores it as a new item and never writes under
    // keys the restored database may give to something else; its catalogue node is dropped when the node
    // is gone, so saving asks for one. An item that is stored keeps its keys and takes its stored node.
    void dmMainDatabaseReplaced();

    int BatchThreads = 0;
    // Whether a batch is running.
    bool Busy() const { return m_busy; }

    // Asks for a picture file to open, or a file name to save the current picture to; empty when the
    // learner cancels. A file dialog unless replaced (tests).
    static std::function<QString()> &OpenFileChooser();
    static std::function<QString()> &SaveFileChooser();

private:
    enum class Batch { Straighten, BlankOut };
    void runPictureBatch(Batch batch);
    template<typename Step>
    void runItemBatch(const QString &hint, int steps, Step step);

    QTabWidget *m_displayPC;
    std::unique_ptr<CaptureSource> m_ownSource;
    CaptureSource *m_source;
    bool m_busy = false;
};
