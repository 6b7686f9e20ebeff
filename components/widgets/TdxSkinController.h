#pragma once

#include <QHash>
#include <QIcon>
#include <QObject>
#include <QPalette>
#include <QString>

// The look of all windows: a skin file of our own ("Custom/*.skinres") names a Qt style, a palette and a
// small style sheet. Loading checks the whole file before anything changes; the look changes only when
// skins are turned on.
//
// A skin file is UTF-8 text in three sections:
//   [Skin]        Name=..., Style=Fusion
//   [Palette]     <colour role>=<colour>, optionally "<group>.<role>" with group Active, Inactive or Disabled
//   [StyleSheet]  the rest of the file, a Qt style sheet
// Lines starting with ";" outside the style sheet are comments.
class TdxSkinController : public QObject
{
    Q_OBJECT

public:
    explicit TdxSkinController(QObject *parent = nullptr);

    QString SkinName() const { return m_skinName; }
    void setSkinName(const QString &name) { m_skinName = name; }

    // Reads and checks a skin file; it becomes the user skin. Raises std::runtime_error (a message for the
    // user) for a missing or unreadable file or one that is not a skin; the user skin is then unchanged.
    void LoadFromFile(const QString &fileName);

    bool UseSkins() const { return m_useSkins; }
    // Turning skins on shows the user skin at once in every window.
    void setUseSkins(bool on);

    // The swatch of a skin's colours that lies beside its file, under the same name ending in ".svg"; a
    // null icon where there is none.
    static QIcon Swatch(const QString &skinFileName);

    // What the last loaded file says.
    QPalette LoadedPalette() const { return m_loaded.palette; }
    QString LoadedStyleSheet() const { return m_loaded.styleSheet; }

signals:
    void skinApplied();

private:
    struct Skin {
        QString name;
        QString style;
        QPalette palette;
        QString styleSheet;
        bool valid = false;
    };

    static Skin parse(const QString &fileName, const QByteArray &bytes);
    void apply();

    QString m_skinName = QStringLiteral("UserSkin");
    Skin m_loaded;
    bool m_useSkins = false;
};
