/*
 * Lets the user type or browse to the database folder and accepts it only once it has been
 * checked. Procurar merely fills the edit box; Confirmar does the checking, stores the result in
 * m_diretorio and closes the dialog. DefinirNomeArquivo has to be called beforehand, because
 * Confirmar looks for that file name in the folder.
 */
#include "UfrmDlgConfigDirBanco.h"

#include "ConfiguracaoDuno.h"
#include "interaction/MyMessageDlg.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QToolButton>

TfrmDlgConfigDirBanco::TfrmDlgConfigDirBanco(const QString &diretorioPrograma, QWidget *parent)
    : TfrmModDialogo(parent), m_diretorioInicial(diretorioPrograma)
{
    setObjectName(QStringLiteral("frmDlgConfigDirBanco"));
    setWindowTitle(QStringLiteral("Configure o local do arquivo de dados da aplicação"));

    auto *grade = new QGridLayout(pnlFundo);
    auto *rotulo = new QLabel(QStringLiteral("Caminho do diretório onde se encontra a base de dados"), pnlFundo);
    edtCaminho = new QLineEdit(pnlFundo);
    edtCaminho->setObjectName(QStringLiteral("edtCaminho"));
    edtCaminho->setMinimumWidth(360);
    rotulo->setBuddy(edtCaminho);
    SpeedButton1 = new QToolButton(pnlFundo);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    SpeedButton1->setToolTip(QStringLiteral("Procurar"));
    connect(SpeedButton1, &QToolButton::clicked, this, &TfrmDlgConfigDirBanco::Procurar);
    grade->addWidget(rotulo, 0, 0, 1, 2);
    grade->addWidget(edtCaminho, 1, 0);
    grade->addWidget(SpeedButton1, 1, 1);
    grade->setRowStretch(2, 1);
    resize(560, 160);
}

// Browses for a file, not a folder, and keeps only the folder it lies in; the file's own name is
// not compared here but left to Confirmar. Cancelling leaves the typed path as it was.
void TfrmDlgConfigDirBanco::Procurar()
{
    const std::optional<QString> arquivo = presenter().openFileName({QString(), m_diretorioInicial, QString(), QString()});
    if (arquivo)
        edtCaminho->setText(QFileInfo(*arquivo).absolutePath());
}

// Each failed check shows its message and returns without accept, so the dialog stays open with
// the text intact.
void TfrmDlgConfigDirBanco::Confirmar()
{
    QString caminho = edtCaminho->text().trimmed();
    if (caminho.isEmpty()) {
        MyMessageDlg(QStringLiteral("Informe o diretório onde se encontra a base de dados"), MsgDlgType::Error,
                     MsgDlgBtn::Ok);
        return;
    }
    // Added before the checks so that path and file name can simply be joined: "/dados" becomes
    // "/dados/" and "/dados/duno.mdb" is looked for.
    if (!caminho.endsWith(QLatin1Char('/')))
        caminho += QLatin1Char('/');
    if (!QFileInfo::exists(caminho + m_nomeArquivo)) {
        MyMessageDlg(QStringLiteral("O arquivo de dados ") + m_nomeArquivo + QStringLiteral(" não existe no diretório especificado"),
                     MsgDlgType::Error, MsgDlgBtn::Ok);
        return;
    }
    // duno.ini holds the folder in Windows-1252: a folder it cannot hold would read back as another one.
    const QString naoGravaveis = ConfiguracaoDuno::CaracteresNaoGravaveis(caminho);
    if (!naoGravaveis.isEmpty()) {
        MyMessageDlg(QStringLiteral("O caminho contém caracteres que não podem ser gravados no arquivo de configuração "
                                    "duno.ini: %1\nEscolha uma pasta cujo caminho não tenha esses caracteres.")
                         .arg(naoGravaveis),
                     MsgDlgType::Error, MsgDlgBtn::Ok);
        return;
    }
    // Set only after all checks have passed, so DiretorioEscolhido stays empty until a folder was
    // accepted.
    m_diretorio = caminho;
    accept();
}
