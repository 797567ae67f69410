// Another copy of the program during the tests, for what only several
// processes on one database show. Usage: copia-duno PASTA
// PASTA is the program's folder: its instalacao.ini and duno.mdb (or the
// duno.ini naming the database folder). It starts as the program does,
// headless, then works through the commands read on standard input, one per
// line, their arguments separated by tabs, as an operator's hands would:
//
//   planos                      opens the plan list from the main menu
//   estabelecimentos            opens the establishment list
//   localizar CAMPO VALOR       puts the open list on the row with that value
//   acao NOME                   triggers the action of that name
//   digitar CONTROLE TEXTO      types the text key by key, over what it held
//   escolher CONTROLE VALOR     picks the entry of that value in a combo box
//   clicar CONTROLE             clicks a button
//   linha CONTROLE N            makes row N of a grid the current one
//   texto CONTROLE              prints the control's text
//   responder Sim|Nao|Ok        answers the next question of the program
//   atividade                   prints what the connections hold on the file
//
// Controls and actions are looked for in the window in front (the modal
// window, else the active list), then in the main window. Each command's answer
// ends in the line "pronto", after the lines "mensagem TIPO TEXTO" of the
// messages it showed and "janela CLASSE TITULO" of the modal window it left
// in front ("janela -" for none). The first answer, after the start, gives
// "pid N". The copy ends when its input ends.
#include "InicioPrograma.h"
#include "ModLista.h"
#include "UfrmMenuPrincipal.h"
#include "db/Connection.h"
#include "interaction/Presenter.h"
#include "settings/InstallationSettings.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QSocketNotifier>
#include <QSqlDatabase>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <cstdio>
#include <deque>
#include <unistd.h>

namespace {

void escrever(const QString &linha)
{
    QString uma = linha;
    uma.replace(QLatin1Char('\n'), QLatin1String("\\n")).replace(QLatin1Char('\r'), QLatin1String("\\r"));
    std::fputs(uma.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

const char *nomeTipo(MsgDlgType tipo)
{
    switch (tipo) {
    case MsgDlgType::Warning:
        return "aviso";
    case MsgDlgType::Error:
        return "erro";
    case MsgDlgType::Information:
        return "informacao";
    case MsgDlgType::Confirmation:
        return "confirmacao";
    case MsgDlgType::Custom:
        break;
    }
    return "outro";
}

// Tells every message on standard output and answers as told beforehand,
// else with the first button, as the Enter key would.
class ApresentadorRoteiro : public Presenter
{
public:
    std::deque<ModalResult> respostas;

    ModalResult messageDlg(const QString &mensagem, MsgDlgType tipo, MsgDlgButtons botoes, const QString &,
                           const QImage &) override
    {
        escrever(QStringLiteral("mensagem\t%1\t%2").arg(QLatin1String(nomeTipo(tipo)), mensagem));
        if (!respostas.empty()) {
            const ModalResult r = respostas.front();
            respostas.pop_front();
            return r;
        }
        if (botoes.testFlag(MsgDlgBtn::Yes))
            return ModalResult::Yes;
        return botoes.testFlag(MsgDlgBtn::Ok) ? ModalResult::Ok : ModalResult::Cancel;
    }
    void errorBox(const QString &mensagem) override { escrever(QStringLiteral("mensagem\tcaixa-erro\t") + mensagem); }
    void warningBox(const QString &mensagem) override { escrever(QStringLiteral("mensagem\tcaixa-aviso\t") + mensagem); }
    std::optional<QString> inputBox(const QString &, const QString &, const QString &) override { return std::nullopt; }
    std::optional<QString> openFileName(const FileDialogRequest &) override { return std::nullopt; }
    std::optional<QString> saveFileName(const FileDialogRequest &) override { return std::nullopt; }
    void processEvents() override { QApplication::processEvents(); }
    void setBusy(bool) override {}
    void focusField(const ClientDataSet &, const QString &) override {}
    void openDocument(const QString &) override {}
};

class Roteiro : public QObject
{
public:
    Roteiro(TfrmMenuPrincipal &menu, ApresentadorRoteiro &apresentador) : m_menu(menu), m_apresentador(apresentador)
    {
        auto *entrada = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, this);
        connect(entrada, &QSocketNotifier::activated, this, [this] { Ler(); });
    }

private:
    void Ler()
    {
        char bloco[4096];
        const ssize_t lidos = ::read(STDIN_FILENO, bloco, sizeof bloco);
        if (lidos <= 0) {
            // The test is done with this copy: gone at once, as a closed
            // program is, whatever windows were open.
            std::fflush(stdout);
            ::_exit(0);
        }
        m_pendente.append(bloco, lidos);
        qsizetype fim;
        while ((fim = m_pendente.indexOf('\n')) >= 0) {
            m_fila.push_back(QString::fromUtf8(m_pendente.left(fim)).split(QLatin1Char('\t')));
            m_pendente.remove(0, fim + 1);
        }
        Proximo();
    }

    // One command at a time, each from the event loop, so that one that
    // opens a modal window leaves this reader free for the next.
    void Proximo()
    {
        if (m_ocupado || m_fila.empty())
            return;
        m_ocupado = true;
        QStringList comando = m_fila.front();
        m_fila.pop_front();
        QTimer::singleShot(0, this, [this, comando] { Executar(comando); });
    }

    void Executar(const QStringList &partes)
    {
        // Told once the command has returned, or once the modal window it
        // opened runs its own event loop; then the next one runs.
        QTimer::singleShot(0, this, [this] {
            Relatar();
            m_ocupado = false;
            Proximo();
        });
        const QString comando = partes.value(0);
        const QString a = partes.value(1);
        const QString b = partes.value(2);
        if (comando == QLatin1String("planos"))
            m_menu.actPlanosAntigos->trigger();
        else if (comando == QLatin1String("estabelecimentos"))
            m_menu.actEstabSaude->trigger();
        else if (comando == QLatin1String("localizar"))
            Localizar(a, b);
        else if (comando == QLatin1String("acao"))
            Acionar(a);
        else if (comando == QLatin1String("digitar"))
            Digitar(a, b);
        else if (comando == QLatin1String("escolher"))
            Escolher(a, b);
        else if (comando == QLatin1String("clicar"))
            Controle<QAbstractButton>(a)->click();
        else if (comando == QLatin1String("linha"))
            Linha(a, b.toInt());
        else if (comando == QLatin1String("texto"))
            Texto(a);
        else if (comando == QLatin1String("responder"))
            m_apresentador.respostas.push_back(a == QLatin1String("Sim")   ? ModalResult::Yes
                                               : a == QLatin1String("Nao") ? ModalResult::No
                                                                           : ModalResult::Ok);
        else if (comando == QLatin1String("atividade"))
            Atividade();
        else
            Falhar(QStringLiteral("comando desconhecido: ") + comando);
    }

    static void Relatar()
    {
        QWidget *frente = QApplication::activeModalWidget();
        escrever(frente ? QStringLiteral("janela\t%1\t%2").arg(QLatin1String(frente->metaObject()->className()),
                                                               frente->windowTitle())
                        : QStringLiteral("janela\t-"));
        escrever(QStringLiteral("pronto"));
    }

    [[noreturn]] static void Falhar(const QString &motivo)
    {
        escrever(QStringLiteral("falha\t") + motivo);
        ::_exit(3);
    }

    TfrmModLista *ListaAtiva() const
    {
        QMdiSubWindow *sub = m_menu.findChild<QMdiArea *>()->activeSubWindow();
        return sub ? qobject_cast<TfrmModLista *>(sub->widget()) : nullptr;
    }

    QWidget *Frente() const
    {
        if (QWidget *modal = QApplication::activeModalWidget())
            return modal;
        if (TfrmModLista *lista = ListaAtiva())
            return lista;
        return &m_menu;
    }

    template <typename T>
    T *Controle(const QString &nome) const
    {
        T *controle = Frente()->findChild<T *>(nome);
        if (!controle)
            controle = m_menu.findChild<T *>(nome);
        if (!controle)
            Falhar(QStringLiteral("não há %1 em %2").arg(nome, QLatin1String(Frente()->metaObject()->className())));
        return controle;
    }

    void Localizar(const QString &campo, const QString &valor)
    {
        TfrmModLista *lista = ListaAtiva();
        if (!lista || !lista->cdsLista.locate(campo, valor))
            Falhar(QStringLiteral("não há linha com %1 = %2").arg(campo, valor));
    }

    void Acionar(const QString &nome)
    {
        QAction *acao = Controle<QAction>(nome);
        if (!acao->isEnabled())
            Falhar(QStringLiteral("a ação %1 está desabilitada").arg(nome));
        acao->trigger();
    }

    void Digitar(const QString &nome, const QString &texto)
    {
        QWidget *controle = Controle<QWidget>(nome);
        controle->setFocus();
        if (auto *edit = qobject_cast<QLineEdit *>(controle))
            edit->selectAll();
        else if (auto *memo = qobject_cast<QPlainTextEdit *>(controle))
            memo->selectAll();
        QTest::keyClicks(controle, texto);
    }

    void Escolher(const QString &nome, const QString &valor)
    {
        auto *combo = Controle<QComboBox>(nome);
        bool numero = false;
        const int codigo = valor.toInt(&numero);
        const int i = numero ? combo->findData(codigo) : combo->findText(valor);
        if (i < 0)
            Falhar(QStringLiteral("%1 não oferece %2").arg(nome, valor));
        combo->setFocus();
        combo->setCurrentIndex(i);
        emit combo->activated(i);
    }

    void Linha(const QString &nome, int linha)
    {
        auto *grade = Controle<QAbstractItemView>(nome);
        grade->setFocus();
        grade->setCurrentIndex(grade->model()->index(linha, 0));
    }

    void Texto(const QString &nome)
    {
        QWidget *controle = Controle<QWidget>(nome);
        QString texto;
        if (auto *rotulo = qobject_cast<QLabel *>(controle))
            texto = rotulo->text();
        else if (auto *edit = qobject_cast<QLineEdit *>(controle))
            texto = edit->text();
        else if (auto *memo = qobject_cast<QPlainTextEdit *>(controle))
            texto = memo->toPlainText();
        else if (auto *rico = qobject_cast<QTextEdit *>(controle))
            texto = rico->toPlainText();
        escrever(QStringLiteral("texto\t") + texto);
    }

    static void Atividade()
    {
        for (const QString &nome : QSqlDatabase::connectionNames())
            for (const QString &item : databaseActivity(QSqlDatabase::database(nome, false)))
                escrever(QStringLiteral("atividade\t%1\t%2").arg(nome, item));
    }

    TfrmMenuPrincipal &m_menu;
    ApresentadorRoteiro &m_apresentador;
    QByteArray m_pendente;
    std::deque<QStringList> m_fila;
    bool m_ocupado = false;
};

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "uso: copia-duno PASTA\n");
        return 2;
    }
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    const QString pasta = QDir(QString::fromLocal8Bit(argv[1])).absolutePath() + QLatin1Char('/');
    InstallationSettings::useFile(pasta + QStringLiteral("instalacao.ini"));
    ApresentadorRoteiro apresentador;
    setPresenter(&apresentador);

    InicioPrograma inicio(pasta);
    if (!inicio.Executar())
        return 1;
    setPresenter(&apresentador);
    Roteiro roteiro(*inicio.menuPrincipal(), apresentador);
    escrever(QStringLiteral("pid\t") + QString::number(QCoreApplication::applicationPid()));
    escrever(QStringLiteral("pronto"));
    return app.exec();
}
