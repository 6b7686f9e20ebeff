#pragma once

#include "components/widgets/picture/PictureModel.h"

#include <QPointer>
#include <QUndoCommand>

#include <memory>
#include <optional>

class PackedSnapshot;

// A picture state held for undo, kept small so that twenty steps of a large picture take little memory:
// a bitmap that differs from the next state's only in a part is kept as that part; any other is packed in
// the background once the picture no longer shows it (a black-and-white bitmap to 1 bit per pixel, any
// other compressed). A bitmap shared by several steps is kept once.
class PackedPictureState
{
public:
    PackedPictureState() = default;
    explicit PackedPictureState(const PictureState &state);

    // The state with its bitmaps unpacked.
    PictureState state() const;
    // Keeps of each bitmap only what differs from `next`'s bitmap of the same layer, where that is little.
    void keepDifferenceTo(const PictureState &next);
    void packWhenUnused() const;

private:
    PictureState m_shape; // everything but the layers' bitmaps
    QList<std::shared_ptr<PackedSnapshot>> m_images;
};

// The one undo step of the picture tools: the picture as it was before a change and as it was after it.
// The change has been made when the step is pushed, so its first redo does nothing; undo brings back the
// state before, redo the state after.
class PictureCommand : public QUndoCommand
{
public:
    PictureCommand(PictureModel *picture, const PictureState &before, const QString &text);

    void undo() override;
    void redo() override;

    // Pushes a step for a change already made to `picture`, from `before` to what it holds now, unless
    // the change left nothing visible changed (the same layers and objects): a step with nothing to undo
    // would only confuse. Clears the redo steps, as every new change does. True when a step was pushed.
    static bool record(PictureModel *picture, const PictureState &before, const QString &text = QString());

    // Waits until every bitmap of every step is packed (for measurements and tests).
    static void waitForPacking();

private:
    void packUnused() const;
    // Packs the bitmaps of `picture`'s steps that the picture no longer shows.
    static void packSteps(PictureModel *picture);

    QPointer<PictureModel> m_picture;
    PackedPictureState m_before;
    std::optional<PackedPictureState> m_after; // taken when the step is undone
    bool m_pushed = false;
};
