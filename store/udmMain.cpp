#include "store/udmMain.h"

#include "components/db/EDatabaseError.h"
#include "components/db/TDataSource.h"
#include "components/db/TUniConnection.h"
#include "components/db/TUniQuery.h"
#include "components/widgets/TcxImageList.h"
#include "components/widgets/TdxSkinController.h"
#include "platform/IniFile.h"
#include "platform/ProgramFolder.h"
#include "store/DatabaseCipher.h"
#include "store/uIniOptions.h"
#include "store/uPublic_RichView.h"
#include "store/uWinPublic.h"

#include <QGuiApplication>
#include <QPalette>

#include <stdexcept>

TdmMain *dmMain = nullptr;
QString AppPath;
TRichViewPublic *RichViewPublic = nullptr;

namespace {

TUniConnection &mainConnection()
{
    if (!dmMain)
        throw EDatabaseError(QStringLiteral("数据模块尚未创建。"));
    return *dmMain->conMain;
}

} // namespace

TdmMain::TdmMain(QObject *parent)
    : QObject(parent)
    , conMain(new TUniConnection(this))
    , qryModule(new TUniQuery(this))
    , dsModule(new TDataSource(this))
    , qryJieGou(new TUniQuery(this))
    , dsJieGou(new TDataSource(this))
    , qryFenLei(new TUniQuery(this))
    , dsFenLei(new TDataSource(this))
    , qryJiHua(new TUniQuery(this))
    , dsJiHua(new TDataSource(this))
    , skinMain(new TdxSkinController(this))
    , imgLstLarge(new TcxImageList(32, 209, this))
    , imgLstSmall(new TcxImageList(16, 211, this))
{
    conMain->setObjectName(QStringLiteral("conMain"));
    conMain->setProviderName(TUniConnection::SQLiteProvider);
    useItemDatabaseCipher(*conMain);

    const struct {
        TUniQuery *query;
        TDataSource *source;
        const char *name;
        const char *sql;
    } queries[] = {
        {qryModule, dsModule, "qryModule",
         "select a.TiMuID,a.MuLuID,a.RiQi,a.Level_TiMu,a.Topic,a.Keywords,a.BeiZhu from TiMu a"},
        {qryJieGou, dsJieGou, "qryJieGou", "select * from JieGou"},
        {qryFenLei, dsFenLei, "qryFenLei", "select * from FenLei"},
        {qryJiHua, dsJiHua, "qryJiHua", "select * from JiHua order by RiQi desc"},
    };
    for (const auto &q : queries) {
        q.query->setObjectName(QString::fromLatin1(q.name));
        q.query->setConnection(conMain);
        q.query->setSQL(QString::fromLatin1(q.sql));
        q.source->setDataSet(q.query);
    }
    skinMain->setSkinName(QStringLiteral("UserSkin"));
    // The pictures take the icon theme that suits the skin's colours.
    connect(skinMain, &TdxSkinController::skinApplied, this, [] { TcxImageList::UseThemeFor(QGuiApplication::palette()); });

    dmMain = this;
    DataModuleCreate();
}

TdmMain::~TdmMain()
{
    DataModuleDestroy();
    conMain->Close();
    if (dmMain == this)
        dmMain = nullptr;
}

void TdmMain::DataModuleCreate()
{
    RunGuarded([this] {
        m_richViewPublic = std::make_unique<TRichViewPublic>();
        RichViewPublic = m_richViewPublic.get();
    });
    RunGuarded([] { AppPath = ProgramFolder(); });
    RunGuarded([] {
        if (!IniOptions)
            throw std::runtime_error("设置对象尚未创建。");
        IniOptions->LoadFromFile(AppPath + QStringLiteral("Zorvent_Config.ini"));
    });
    RunGuarded([] {
        if (!IniOptions)
            throw std::runtime_error("设置对象尚未创建。");
        ApplySkin(IniOptions->SystemSkin());
    });
    RunGuarded([this] {
        QString error;
        if (!OpenDatabase(conMain, AppPath + QStringLiteral("Quelmar_Zorvent.db"), &error))
            throw EDatabaseError(error);
    });
}

void TdmMain::DataModuleDestroy()
{
    RichViewPublic = nullptr;
    m_richViewPublic.reset();
    RunGuarded([] {
        if (IniOptions)
            IniOptions->SaveToFile(AppPath + QStringLiteral("Zorvent_Config.ini"));
    });
}

TdmMain::TreeSelStyle TdmMain::styleTreeSel() const
{
    return {QGuiApplication::palette().color(QPalette::Highlight), QColor(Qt::white)};
}

void useItemDatabaseCipher(TUniConnection &connection)
{
    connection.setSpecificOption(TUniConnection::EncryptionKeyOption, QString::fromLatin1(DatabaseKey));
    connection.setCipherFormat(DatabaseCipherCompatibility, DatabasePageSize);
    connection.setRequiredTables({QStringLiteral("FenLei"), QStringLiteral("JieGou"), QStringLiteral("TiMu"),
                                  QStringLiteral("TuPian"), QStringLiteral("JiHua")});
}

std::unique_ptr<TUniQuery> OpenSQL(const QString &sql)
{
    auto query = std::make_unique<TUniQuery>();
    query->setConnection(&mainConnection());
    query->setSQL(sql);
    query->Open();
    return query;
}

int RunSQL(const QString &sql)
{
    TUniQuery query;
    query.setConnection(&mainConnection());
    query.setSQL(sql);
    return query.ExecSQL();
}

bool OpenDatabase(TUniConnection *connection, const QString &fileName, QString *errorText)
{
    connection->Close();
    try {
        connection->setProviderName(TUniConnection::SQLiteProvider);
        connection->setDatabase(fileName);
        connection->Open();
        return true;
    } catch (const std::exception &e) {
        if (errorText)
            *errorText = messageOf(e);
        return false;
    }
}

void ApplySkin(const QString &fileName)
{
    if (!dmMain)
        throw std::runtime_error("数据模块尚未创建。");
    dmMain->skinMain->LoadFromFile(AppPath + QStringLiteral("Custom/") + fileName);
    if (IniOptions)
        IniOptions->setSystemSkin(fileName);
    dmMain->skinMain->setUseSkins(true);
}
