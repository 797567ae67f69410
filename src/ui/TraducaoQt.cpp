/*
 * Puts Qt's texts and the process's locale into Brazilian Portuguese. LocalidadeAntesDaAplicacao
 * has to run before the application object is created and its result goes to
 * LocalidadeDepoisDaAplicacao afterwards; InstalarTraducaoQt needs the application to exist,
 * because it owns the translators.
 */
#include "TraducaoQt.h"

#include <QCoreApplication>
#include <QHash>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <clocale>

namespace {

// Texts Qt's own translation of this version leaves in English.
class TraducaoComplementar : public QTranslator
{
public:
    using QTranslator::QTranslator;

    // The words are in the code and no file is loaded, so the base class would report this
    // translator as empty.
    bool isEmpty() const override { return false; }

    QString translate(const char *contexto, const char *texto, const char *, int) const override
    {
        static const QHash<QByteArray, QString> tipos{
            {"Folder", QStringLiteral("Pasta")},       {"File", QStringLiteral("Arquivo")},
            {"Drive", QStringLiteral("Unidade")},      {"%1 File", QStringLiteral("Arquivo %1")},
            {"Shortcut", QStringLiteral("Atalho")},    {"Alias", QStringLiteral("Alias")},
            {"File Folder", QStringLiteral("Pasta")},
        };
        // A null string means "not translated here" and sends Qt on to the next translator; a text
        // missing from the table gives the same.
        if (qstrcmp(contexto, "QAbstractFileIconProvider") != 0)
            return QString();
        return tipos.value(QByteArray(texto));
    }
};

} // namespace

void InstalarTraducaoQt(QCoreApplication &aplicacao)
{
    auto *qt = new QTranslator(&aplicacao);
    if (qt->load(QLocale(QLocale::Portuguese, QLocale::Brazil), QStringLiteral("qtbase"), QStringLiteral("_"),
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(qt);
    // Installed last because Qt asks the newest translator first.
    QCoreApplication::installTranslator(new TraducaoComplementar(&aplicacao));
}

std::optional<QByteArray> LocalidadeAntesDaAplicacao()
{
    // Keeps "was not set" apart from "was set to nothing", so that the variable can be removed
    // again rather than left empty.
    std::optional<QByteArray> anterior;
    if (qEnvironmentVariableIsSet("LC_ALL"))
        anterior = qgetenv("LC_ALL");
    qputenv("LC_ALL", "pt_BR.UTF-8");
    return anterior;
}

void LocalidadeDepoisDaAplicacao(const std::optional<QByteArray> &anterior)
{
    (void)QLocale::system().name();
    std::setlocale(LC_NUMERIC, "C");
    if (anterior)
        qputenv("LC_ALL", *anterior);
    else
        qunsetenv("LC_ALL");
}
