#include "UfrmMenuPrincipal.h"

#include "Icones.h"
#include "TratamentoErros.h"
#include "UfrmDlgPlanoEstabSaude.h"
#include "UfrmLEstabSaude.h"
#include "UfrmLMunicipio.h"

#include <QAction>
#include <QLayout>
#include <QMenuBar>

TfrmMenuPrincipal::TfrmMenuPrincipal(QWidget *parent) : TfrmModMenuPrincipal(parent)
{
    MainMenu = new QMenuBar(this);
    MainMenu->setObjectName(QStringLiteral("MainMenu"));
    layout()->setMenuBar(MainMenu);

    QMenu *arquivo = MainMenu->addMenu(QStringLiteral("Arquivo"));
    actSair = arquivo->addAction(QStringLiteral("Sair"));
    actSair->setObjectName(QStringLiteral("actSair"));
    actSair->setToolTip(QStringLiteral("sair do sistema e retornar ao Windows"));
    actSair->setIcon(Icones::icone(QStringLiteral("sair")));
    connect(actSair, &QAction::triggered, this, &QWidget::close);

    QMenu *cadastros = MainMenu->addMenu(QStringLiteral("Cadastros       "));
    actEstabSaude = cadastros->addAction(QStringLiteral("Estabelecimentos de Saúde"));
    actEstabSaude->setObjectName(QStringLiteral("actEstabSaude"));
    actEstabSaude->setToolTip(QStringLiteral("cadastro de estabelecimentos de saúde"));
    actEstabSaude->setIcon(Icones::icone(QStringLiteral("estabelecimentos")));
    connect(actEstabSaude, &QAction::triggered, this, [this] { ExecutarAcao([this] { AbrirEstabelecimentos(); }); });
    actRedeHospLote = cadastros->addAction(QStringLiteral("Rede hospitalar (em lote)"));
    actRedeHospLote->setObjectName(QStringLiteral("actRedeHospLote"));
    actRedeHospLote->setIcon(Icones::icone(QStringLiteral("rede-hospitalar")));
    connect(actRedeHospLote, &QAction::triggered, this, [this] { ExecutarAcao([this] { VincularRedeEmLote(); }); });

    QMenu *consultas = MainMenu->addMenu(QStringLiteral("Consultas      "));
    actMunicipios = consultas->addAction(QStringLiteral("&Municípios"));
    actMunicipios->setObjectName(QStringLiteral("actMunicipios"));
    actMunicipios->setToolTip(QStringLiteral("consulta o cadastro de municípios"));
    actMunicipios->setIcon(Icones::icone(QStringLiteral("municipios")));
    connect(actMunicipios, &QAction::triggered, this, [this] { ExecutarAcao([this] { AbrirMunicipios(); }); });
}

void TfrmMenuPrincipal::AbrirEstabelecimentos()
{
    if (!ProcurarJanela(QStringLiteral("frmLEstabSaude")))
        frmLEstabSaude = new TfrmLEstabSaude;
    MostrarJanela(frmLEstabSaude, actEstabSaude->icon());
}

void TfrmMenuPrincipal::AbrirMunicipios()
{
    if (!ProcurarJanela(QStringLiteral("frmLMunicipio")))
        frmLMunicipio = new TfrmLMunicipio;
    MostrarJanela(frmLMunicipio, actMunicipios->icon());
}

void TfrmMenuPrincipal::VincularRedeEmLote()
{
    TfrmDlgPlanoEstabSaude dialogo(this);
    dialogo.exec();
}
