// Builds the export definitions delivered beside the program: runs the
// readable definitions into a fresh SQLite database and enciphers it with
// the definitions password of the installation settings (one header byte,
// then every byte combined by exclusive or with the password, its index
// walking 1..L..1 and back).
// Usage: duno-exptdefs EXPTDEFS.sql INSTALACAO.ini SAIDA.dat
#include "ToolSupport.h"

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

using namespace ToolSupport;

namespace {

// The value of the header byte does not matter to the reader.
constexpr char ByteCabecalho = 'D';

QByteArray buildDatabase(const QString &sqlPath, const QString &workPath)
{
    QFile::remove(workPath);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"));
        db.setDatabaseName(workPath);
        if (!db.open())
            die(db.lastError().text());
        db.transaction();
        runScript(db, QString::fromUtf8(readFile(sqlPath)));
        if (!db.commit())
            die(db.lastError().text());
        QSqlQuery(QStringLiteral("VACUUM"), db);
        db.close();
    }
    QSqlDatabase::removeDatabase(QSqlDatabase::defaultConnection);
    const QByteArray content = readFile(workPath);
    QFile::remove(workPath);
    return content;
}

QByteArray encipher(const QByteArray &content, const QByteArray &password)
{
    QByteArray out;
    out.reserve(content.size() + 1);
    out.append(ByteCabecalho);
    const int length = static_cast<int>(password.size());
    int k = 1;
    int step = 1;
    for (const char byte : content) {
        out.append(static_cast<char>(byte ^ password.at(k - 1)));
        if (k == length)
            step = -1;
        if (k == 1)
            step = 1;
        k += step;
    }
    return out;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    setToolName("duno-exptdefs");
    const QStringList args = app.arguments();
    if (args.size() != 4)
        die(QStringLiteral("uso: duno-exptdefs EXPTDEFS.sql INSTALACAO.ini SAIDA.dat"));

    const QSettings settings(args[2], QSettings::IniFormat);
    const QString password = settings.value(QStringLiteral("Instalacao/SenhaDefinicoesExportacao")).toString();
    static const QRegularExpression form(QStringLiteral("^[A-Z]{3}[0-9]{10}$"));
    if (!form.match(password).hasMatch())
        die(QStringLiteral("SenhaDefinicoesExportacao em %1 deve ter três letras maiúsculas e dez algarismos").arg(args[2]));

    const QString out = args[3];
    const QByteArray enciphered = encipher(buildDatabase(args[1], out + QStringLiteral(".mdb")), password.toLatin1());

    writeFileAtomically(out, enciphered);
    return 0;
}
