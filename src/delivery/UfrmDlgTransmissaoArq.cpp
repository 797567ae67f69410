/*
 * Shows the instructions for sending a file, takes a password and carries out the transfer when
 * the user confirms. The constructor lays out the texts and keeps the file and the operator's
 * identifiers; Confirmar then checks the password and the file's extension, has Crc32 work out the
 * checksum and passes everything to JUX. Each refused check returns before any data is sent. The
 * dialog is accepted only on TJUX::Transferido, and an exception from the transfer leaves
 * Confirmar as a DeliveryError.
 */
#include "UfrmDlgTransmissaoArq.h"

#include "DeliveryError.h"
#include "UVersaoAplicacao.h"
#include "interaction/MyMessageDlg.h"
#include "settings/InstallationSettings.h"

#include <QDateTime>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

QLabel *texto(QWidget *pai, const QString &conteudo)
{
    auto *rotulo = new QLabel(conteudo, pai);
    rotulo->setWordWrap(true);
    return rotulo;
}

} // namespace

TfrmDlgTransmissaoArq::TfrmDlgTransmissaoArq(const QString &arquivo, const QString &cnpj, const QString &registro,
                                             QWidget *parent)
    : TfrmModDialogo(parent), m_arquivo(arquivo), m_cnpj(cnpj), m_registro(registro)
{
    setObjectName(QStringLiteral("frmDlgTransmissaoArq"));
    setWindowTitle(QStringLiteral("Enviar arquivos para ZIV"));
    Crc32.WindowOnError = true;
    Crc32.ProgressStep = 0;

    auto *coluna = new QVBoxLayout(pnlFundo);
    QLabel *titulo = texto(pnlFundo, QStringLiteral("Leia com atenção as instruções a seguir, antes de fazer a "
                                                    "Transmissão de Dados."));
    titulo->setObjectName(QStringLiteral("lblTitulo"));
    QFont negrito = titulo->font();
    negrito.setBold(true);
    titulo->setFont(negrito);
    coluna->addWidget(titulo);
    coluna->addWidget(texto(pnlFundo, QStringLiteral("1. Verifique com a equipe de rede da sua empresa se a porta 80 "
                                                     "e as portas 20000 a 20019 estão liberadas para conexões TCP/IP "
                                                     "com o servidor de recepção da ZIV (%1).")
                                          .arg(InstallationSettings::servidorRecepcao())));
    coluna->addWidget(texto(pnlFundo, QStringLiteral("2. Interrompa a execução de programas que possam interferir nas "
                                                     "conexões via socket (TCP), como MS-IIS, MS-PWS e MS-SQL Server "
                                                     "(versão servidor).")));
    coluna->addWidget(texto(pnlFundo, QStringLiteral("3. Utilize a senha de transmissão correta (\"nova senha\"), a "
                                                     "mesma usada nos demais serviços online da ZIV.")));
    coluna->addSpacing(8);
    coluna->addWidget(texto(pnlFundo, QStringLiteral("Informe no quadro abaixo a senha de transmissão:")));
    coluna->addWidget(texto(pnlFundo, QStringLiteral("(Atenção: considerar diferentes maiúsculas e minúsculas)")));

    auto *linhaSenha = new QHBoxLayout;
    auto *rotuloSenha = new QLabel(QStringLiteral("Senha: "), pnlFundo);
    edSenha = new QLineEdit(pnlFundo);
    edSenha->setObjectName(QStringLiteral("edSenha"));
    edSenha->setEchoMode(QLineEdit::Password);
    // The property takes a character code; 42 is the asterisk, shown in place of each typed
    // character.
    edSenha->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));
    rotuloSenha->setBuddy(edSenha);
    linhaSenha->addWidget(rotuloSenha);
    linhaSenha->addWidget(edSenha, 1);
    coluna->addLayout(linhaSenha);
    coluna->addStretch(1);
    setMinimumWidth(560);
}

void TfrmDlgTransmissaoArq::showEvent(QShowEvent *event)
{
    TfrmModDialogo::showEvent(event);
    // Focus is set on every showing, after the base class has handled the event, so the user can
    // type the password at once.
    edSenha->setFocus();
}

void TfrmDlgTransmissaoArq::Confirmar()
{
    // The password is sent exactly as typed. Trimming serves only the test for a blank entry:
    // three spaces are refused, while a password that starts with a space keeps it.
    const QString senha = edSenha->text();
    if (senha.trimmed().isEmpty()) {
        MyMessageDlg(QStringLiteral("É obrigatório o preenchimento da senha!"), MsgDlgType::Error, MsgDlgBtn::Ok);
        return;
    }
    // RecusaSenha gives the text to show when it refuses the password, and an empty string when it
    // has no objection.
    if (const QString recusa = TJUX::RecusaSenha(senha); !recusa.isEmpty()) {
        MyMessageDlg(recusa, MsgDlgType::Error, MsgDlgBtn::Ok);
        return;
    }
    // A path wrapped in quotes ends in a quote, so its suffix would read dux"; the quote is
    // dropped and the case ignored before comparing. A name without a dot has an empty suffix and
    // is refused.
    if (QFileInfo(m_arquivo).suffix().remove(QLatin1Char('"')).toUpper() != QLatin1String("DUX")) {
        MyMessageDlg(QStringLiteral("Somente é permitido transmitir arquivos com extensão .DUX"), MsgDlgType::Error,
                     MsgDlgBtn::Ok);
        return;
    }

    // The name joins m_registro and fourteen digits of the local time, down to the second, so
    // attempts made in different seconds get different protocol names.
    const QString nomeProtocolo = QStringLiteral("DUNO-") + m_registro
                                  + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmss"))
                                  + QStringLiteral(".xml");
    // CalcularTexto takes no argument: the file must be set here first, and the result travels
    // with the transfer below.
    Crc32.Crc32FileName = m_arquivo;
    const QString crc = Crc32.CalcularTexto();

    int resultado = TJUX::FalhaNaoIdentificada;
    // Anything derived from std::exception is rethrown with a sentence saying what failed; the
    // dialog is then not accepted.
    try {
        resultado = JUX.Transmitir(m_registro, senha, m_arquivo, nomeProtocolo, QStringLiteral("DUNO"),
                                   VersaoAplicacao(), QString(), crc, QString(), QString());
    } catch (const std::exception &erro) {
        throw DeliveryError(QStringLiteral("Houve um erro ao transmitir o arquivo. Mensagem do erro: ")
                            + errorMessage(erro));
    }
    // Any other result code returns without accepting.
    if (resultado == TJUX::Transferido)
        accept();
}
