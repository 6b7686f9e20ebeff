#pragma once

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QString>
#include <QStringList>

class TRichViewEdit;

// One study item loaded from the database by its key: its texts, level, catalogue node and pictures in
// display order. Preview writes it into a rich-text view in the program's reading layout.
class TTiMu
{
public:
    // Loads the item. A key that no item has gives an empty item (empty texts, level 0, no pictures);
    // database errors reach the caller.
    explicit TTiMu(const QString &iid);

    QString TiMuID() const { return FTiMuID; }
    void setTiMuID(const QString &value) { FTiMuID = value; }
    QString MuLuID() const { return FMuLuID; }
    void setMuLuID(const QString &value) { FMuLuID = value; }
    // Name of the item's catalogue node; empty when the node is not found.
    QString MuLu() const { return FMuLu; }
    void setMuLu(const QString &value) { FMuLu = value; }
    int Level() const { return FLevel; }
    void setLevel(int value) { FLevel = value; }
    QString Keywords() const { return FKeywords; }
    void setKeywords(const QString &value) { FKeywords = value; }
    QString Topic() const { return FTopic; }
    void setTopic(const QString &value) { FTopic = value; }
    QString NeiRong() const { return FNeiRong; }
    void setNeiRong(const QString &value) { FNeiRong = value; }

    // Writes the item into `editor`:
    //   tag 0            the view is cleared, then the title and the body (content, keywords, pictures);
    //   tag 1, pIndex 0  the view is cleared, then the title only (the question of a test);
    //   tag 1, pIndex 1  the body only, after what the view shows (the answer);
    //   anything else    nothing.
    // Pictures at least as wide as the view less 160 pixels are scaled down to that width. A capture keeps
    // one picture pixel to a device pixel of a view at the display scale it was taken at (see
    // ReadingLayout::pictureRatio). A stored picture that cannot be decoded is shown as a placeholder and
    // reported once, after the rest of the item shows.
    void Preview(TRichViewEdit *editor, int tag, int pIndex);

    // The width a picture is limited to in a view `viewWidth` pixels wide; never below 1 pixel.
    static int PictureWidthLimit(int viewWidth);

    // Picture key to the picture's stored PNG bytes, and the keys in display order.
    QHash<QString, QByteArray> PicObjs;
    QStringList OrderedIDs;

    // Pictures made ready for a preview ahead of time: decoded and, when too wide, scaled down to the
    // limit of a view of one width and display scale. Preview takes a picture from here when it was made
    // for the same view instead of decoding the stored bytes again.
    struct PreparedPicture {
        QImage picture;
        int widthLimit = 0;
        qreal viewRatio = 1;
        bool isFor(int limit, qreal ratio) const;
    };
    QHash<QString, PreparedPicture> Prepared;
    // Prepares every picture for a view `viewWidth` pixels wide of `viewRatio` device pixels to a pixel,
    // the pictures side by side on worker threads; a picture that cannot be decoded is left out, for
    // Preview to report. Reads only the stored pictures and writes only the prepared ones, so it may itself
    // run on a worker thread while nothing else uses the item.
    void PreparePictures(int viewWidth, qreal viewRatio = 1.0);

private:
    void PreviewTitle(TRichViewEdit *editor);
    void PreviewBody(TRichViewEdit *editor);
    void PreparePicturesFor(int widthLimit, qreal viewRatio);

    int FLevel = 0;
    QString FTopic;
    QString FMuLu;
    QString FTiMuID;
    QString FMuLuID;
    QString FKeywords;
    QString FNeiRong;
};
