#pragma once

#include <QColor>
#include <QObject>
#include <QString>

#include <memory>

class TDataSource;
class TcxImageList;
class TRichViewPublic;
class TdxSkinController;
class TUniConnection;
class TUniQuery;

// The data module: the one database connection, the four queries every window binds to with their data
// sources, the skin controller and the image lists. Creating it sets up the program folder, the rich-text
// font helper, the settings, the skin and the database; destroying it saves the settings.
//
// Each step of the set-up that fails is reported with ShowError and the next steps still run, so a missing
// skin does not leave the database closed.
class TdmMain : public QObject
{
    Q_OBJECT

public:
    explicit TdmMain(QObject *parent = nullptr);
    ~TdmMain() override;

    TUniConnection *conMain;
    TUniQuery *qryModule; // the item list
    TDataSource *dsModule;
    TUniQuery *qryJieGou; // the catalogue of one category
    TDataSource *dsJieGou;
    TUniQuery *qryFenLei; // the categories
    TDataSource *dsFenLei;
    TUniQuery *qryJiHua; // the review plans
    TDataSource *dsJiHua;
    TdxSkinController *skinMain;
    TcxImageList *imgLstLarge; // 32 x 32
    TcxImageList *imgLstSmall; // 16 x 16

    // Selection look of the catalogue tree: white text on the highlight colour.
    struct TreeSelStyle {
        QColor color;
        QColor textColor;
    };
    TreeSelStyle styleTreeSel() const;

signals:
    // A restore put another database file in place of the one the program had open. Keys read before
    // it (an item open in an editor, its pictures, its catalogue node) may name nothing now: whoever holds
    // such keys checks them before writing with them again.
    void DatabaseReplaced();

private:
    void DataModuleCreate();
    void DataModuleDestroy();

    std::unique_ptr<TRichViewPublic> m_richViewPublic;
};

// The data module; set while it exists.
extern TdmMain *dmMain;
// The program folder with a trailing "/".
extern QString AppPath;
// The rich-text font helper; set while the data module exists.
extern TRichViewPublic *RichViewPublic;

// Gives `connection` the item database's key and cipher format, as the data module's connection has them,
// and its tables, without which a file is not the item database.
void useItemDatabaseCipher(TUniConnection &connection);

// A new query on the data module's connection, opened on `sql`, for the caller to own. Its record count is
// exact at once. Errors of the statement reach the caller.
std::unique_ptr<TUniQuery> OpenSQL(const QString &sql);
// Runs one statement that returns no rows on the data module's connection; the number of changed rows.
int RunSQL(const QString &sql);
// Closes the connection, points it at the SQLite file and opens it: true on success, false after an error,
// whose text for the user goes to `errorText` when given.
bool OpenDatabase(TUniConnection *connection, const QString &fileName, QString *errorText = nullptr);
// Loads "Custom/" + `fileName` of the program folder as the skin, keeps the name in the setting SystemSkin
// and turns skins on. A missing or unreadable file raises std::runtime_error and changes nothing.
void ApplySkin(const QString &fileName);
