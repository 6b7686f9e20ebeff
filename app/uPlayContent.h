#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

#include <memory>

class QAction;
class QButtonGroup;
class QFrame;
class QPushButton;
class QRadioButton;
class TRichViewEdit;
class TTiMu;

// The window in which the learner recites study items: it steps through a list of item keys, loads one
// item at a time and shows it on the stage. In whole-item mode each step shows a whole item; in test mode
// an item first shows its title only, and the next step reveals the rest below it.
//
// The opener hands over the keys in `iids`, loads the first item (LoadItem), calls play and runs the
// window modally. Space goes forward, Backspace back, Ctrl+R starts again from the first item and Esc
// closes; the window sees these keys before any of its controls, so a focused button or the stage never
// gets them. At either end of the list a step does nothing.
//
// One item that cannot be shown never ends the recitation: a key whose item is gone shows an empty stage,
// an item the database cannot read is reported and shows an empty stage too, and a picture that cannot be
// decoded shows as a placeholder; the next step goes on as usual.
class TfrmPlayContent : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmPlayContent(QWidget *owner = nullptr);
    ~TfrmPlayContent() override;

    // The item keys to play, in play order.
    QStringList iids;
    // 0-based index of the current item in `iids`.
    int IDIndex = 0;
    // The step within the current item in test mode: 0 title shown, 1 the rest shown below it. 0 in
    // whole-item mode.
    int pIndex = 0;
    // The current item; empty when it could not be read. Replaced whenever another item loads.
    std::unique_ptr<TTiMu> item;
    // Play mode: 0 whole item, 1 test.
    int tag = 1;

    // iids[IDIndex]; empty text outside the list.
    QString CurID() const;
    int itemCount() const;

    // Releases the current item and loads the one of CurID. An item that cannot be read is reported and
    // left empty.
    void LoadItem();
    // Shows the current item on the stage for the mode and the step.
    void play();

    void btnNextClick();
    void btnPriorClick();
    void actReplayExecute();
    // Both radio buttons: the mode becomes the Tag of the one just checked, then as Replay.
    void rbEntireClick(int buttonTag);

    QPushButton *btnPrior;
    QPushButton *btnNext;
    QPushButton *btnReplay;
    QAction *actReplay;
    QRadioButton *rbEntire;
    QRadioButton *rbPart;
    QButtonGroup *grpMode;
    QFrame *bvlTop;
    TRichViewEdit *richEdtStage;

    // The stage's width, less in a window narrower than that; pictures are limited to it less 160 pixels.
    static constexpr int StageWidth = 898;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void FormCreate();
    // Space, Backspace and Esc for this window; true when the key was one of them.
    bool FormKeyDown(int key);
    bool isInWindow(QObject *object) const;
};
