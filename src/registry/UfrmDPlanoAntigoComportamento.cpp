// The plan window's behaviour: what it shows for the mode and for the
// plan's data, what each choice does, the network tab, and confirming.
#include "UfrmDPlanoAntigo.h"

#include "ComboBinder.h"
#include "DataGrid.h"
#include "RotinasDUNO.h"
#include "SilentAbort.h"
#include "TratamentoErros.h"
#include "UTOperadora.h"
#include "UdmPlanoAntigo.h"
#include "UfrmDEstabSaude.h"
#include "UfrmDExcCobertura.h"
#include "data/Field.h"
#include "interaction/MyMessageDlg.h"
#include "ui_UfrmDPlanoAntigo.h"

#include <QAction>
#include <QButtonGroup>

namespace {

// For these three codes the reimbursement flag is forced to S and the network choice is disabled,
// so the code list decides more than what is displayed.
bool SemRedePelaSegmentacao(int segmentacao)
{
    return segmentacao == 1 || segmentacao == 4 || segmentacao == 8;
}

// A stored AAAAMM shown as MM/AAAA.
QString DataExibida(const QString &anoMes)
{
    // 202403 gives "03" from position 4 and "2024" from the left, shown as 03/2024. An empty value
    // gives just the slash. DigitarData does the reverse.
    return anoMes.mid(4, 2) + QLatin1Char('/') + anoMes.left(4);
}

} // namespace

bool TfrmDPlanoAntigo::SomenteLeitura() const
{
    return Modo() == ModoConsultar || Modo() == ModoExcluir;
}

// The base class loads first, because the segmentation is read from the loaded row. Before the
// first show only that value is remembered, since Preparar will fill the window itself; later
// loads refresh the display here.
void TfrmDPlanoAntigo::CarregarRegistro()
{
    TfrmModDetalhe::CarregarRegistro();
    if (Plano().isActive() && !Plano().isEmpty()) {
        m_segmentacaoCarregada = Plano().fieldByName(QStringLiteral("id_tipo_segm")).value();
        if (m_preparada)
            ExibirDependentes();
    }
}

void TfrmDPlanoAntigo::showEvent(QShowEvent *event)
{
    TfrmModDetalhe::showEvent(event);
    if (m_preparada)
        return;
    // Set before Preparar runs, because AoMudarDados and AtualizarAcoes, both reached from it,
    // return at once while the flag is false.
    m_preparada = true;
    ExecutarAcao([this] { Preparar(); });
}

// Brings the window in line with the loaded plan: first the mode's locks, then the clause
// transcriptions, then tabs, dates and the network choice. AoMudarDados comes last, when
// everything it reads is in place.
void TfrmDPlanoAntigo::Preparar()
{
    TrazerPrimeirasPaginas();
    AplicarModo();
    ClientDataSet &plano = Plano();
    const auto campo = [&plano](const char *nome) -> Field & { return plano.fieldByName(QLatin1String(nome)); };
    // The saved types start equal to the plan's current ones, so the calls below see no change of
    // type and serve to settle the locks of the three transcriptions.
    m_tipoReajusteSalvo = campo("id_tipo_clau_reaj").value();
    m_tipoRescisaoSalvo = campo("id_tipo_clau_reci").value();
    m_tipoFaixaSalvo = campo("id_tipo_clau_faix_etaria").value();
    if (!SomenteLeitura()) {
        const struct
        {
            const char *transcricao, *tipo;
            QVariant *salvo;
            FieldBinder *binder;
        } clausulas[] = {{"de_clau_reaj", "id_tipo_clau_reaj", &m_tipoReajusteSalvo, m_reajuste},
                         {"de_clau_reci", "id_tipo_clau_reci", &m_tipoRescisaoSalvo, m_rescisao},
                         {"de_clau_faix_etaria", "id_tipo_clau_faix_etaria", &m_tipoFaixaSalvo, m_faixaEtaria}};
        // Manter leaves a transcription's lock as it is; of the other results, Bloquear locks it
        // and the rest unlock it. Read-only modes skip the loop, so the locks set by AplicarModo
        // stay.
        for (const auto &c : clausulas) {
            const TranscricaoClausula t = ConfirmarTipoClausula(campo(c.transcricao), campo(c.tipo), *c.salvo, QString());
            if (t != TranscricaoClausula::Manter)
                c.binder->setLocked(t == TranscricaoClausula::Bloquear);
        }
    }
    // Read again because the calls above are handed the type fields themselves. From here on the
    // saved values match what the plan holds.
    m_tipoReajusteSalvo = campo("id_tipo_clau_reaj").value();
    m_tipoRescisaoSalvo = campo("id_tipo_clau_reci").value();
    m_tipoFaixaSalvo = campo("id_tipo_clau_faix_etaria").value();
    ExibirDependentes();
    // A new plan starts with neither network option checked, so that the choice is the user's. If
    // the new record already carries S or N, AoMudarDados below still checks the matching option.
    if (Modo() == ModoNovo)
        LimparEscolhaRede();
    else
        EscolhaRedeDoRegistro();
    if (const TOperadora *operadora = Operadora())
        ui->lblOperadora->setText(QStringLiteral("Operadora:  ") + operadora->RegistroFormatado() + QStringLiteral(" - ")
                                  + operadora->RazaoSocial + QStringLiteral("  (") + operadora->CNPJFormatado()
                                  + QStringLiteral(") "));
    m_escolhaRedePendente = true;
    // The price index list lives in the shared data module and may already be open, in which case
    // it is used as it stands.
    if (!dmPlanoAntigo->cdsIndiceReajuste.isActive())
        dmPlanoAntigo->cdsIndiceReajuste.open();
    AoMudarDados();
}

void TfrmDPlanoAntigo::TrazerPrimeirasPaginas()
{
    for (QTabWidget *paginas : {ui->pgcPlanoAntigo, ui->pgcEconomicFinanc, ui->pgcClausulas, ui->pgcAssistencial})
        paginas->setCurrentIndex(0);
}

// Only takes rights away: in the editing modes nothing is enabled here, and the actions keep the
// state they already had.
void TfrmDPlanoAntigo::AplicarModo()
{
    const bool leitura = SomenteLeitura();
    if (leitura) {
        ui->tbsDiversos->setEnabled(false);
        for (QWidget *painel : {ui->pnlTipoReajuste, ui->pnlTipoRescisao, ui->pnlTipoFaixaEtaria})
            painel->setEnabled(false);
        for (FieldBinder *transcricao : {m_reajuste, m_rescisao, m_faixaEtaria})
            transcricao->setLocked(true);
        // The Consultar actions are left out on purpose: clauses and exclusions can still be
        // opened for viewing while the plan is read-only.
        for (QAction *acao : {actClaImpFinancNovo, actClaImpFinancAlterar, actClaImpFinancExcluir, actClaCobAssistNovo,
                              actClaCobAssistAlterar, actClaCobAssistExcluir, actClaExclusaoNovo, actClaExclusaoAlterar,
                              actClaExclusaoExcluir, actExcCobertNovo, actExcCobertAlterar, actExcCobertExcluir,
                              actFaixaNovo, actFaixaAlterar, actFaixaExcluir, actEstabSelec, actEstabSelecAll,
                              actEstabUnselec, actEstabUnselecAll})
            acao->setEnabled(false);
    }
    // The financing modality applies to contracting types 2 and 3 only. Type 3 unlocks it, type 1
    // locks it. EscolherContratacao repeats the test when the type changes.
    const int contratacao = Plano().fieldByName(QStringLiteral("id_tipo_contr")).asInteger();
    m_modFinanc->setLocked(contratacao != 2 && contratacao != 3);
}

// What the actions and the price index allow follows the mode, the pages
// shown and the readjustment type.
void TfrmDPlanoAntigo::AtualizarAcoes()
{
    if (!m_preparada || !Plano().isActive())
        return;
    // In the other modes the age band actions stay as AplicarModo left them. While editing they
    // follow the tab's visibility, so MostrarPaginaFaixas must set the tab before calling this
    // method.
    if (Modo() == ModoNovo || Modo() == ModoAlterar) {
        const bool faixas = ui->pgcEconomicFinanc->isTabVisible(ui->pgcEconomicFinanc->indexOf(ui->tbsFaixaEtaria));
        for (QAction *acao : {actFaixaNovo, actFaixaAlterar, actFaixaExcluir})
            acao->setEnabled(faixas);
    }
    // The price index can be edited only with readjustment type 1. With nothing selected in the
    // combo it is locked as well.
    m_indice->setLocked(SomenteLeitura() || ui->cmbTipoReajuste->currentData().toInt() != 1
                        || ui->cmbTipoReajuste->currentIndex() < 0);
}

void TfrmDPlanoAntigo::MostrarPaginaRede(bool visivel)
{
    // The tab is hidden, not removed, so the page stays in the tab widget and indexOf keeps
    // finding it.
    ui->pgcPlanoAntigo->setTabVisible(ui->pgcPlanoAntigo->indexOf(ui->tbsRedeHosp), visivel);
}

void TfrmDPlanoAntigo::MostrarPaginaFaixas()
{
    // Age bands exist only for a clause type above zero; type 0 hides their tab. The actions are
    // refreshed afterwards because they look at this tab.
    ui->pgcEconomicFinanc->setTabVisible(ui->pgcEconomicFinanc->indexOf(ui->tbsFaixaEtaria),
                                         Plano().fieldByName(QStringLiteral("id_tipo_clau_faix_etaria")).asInteger() > 0);
    AtualizarAcoes();
}

// Rereads from the plan what no binder here keeps up to date: the two date masks, the two
// conditional tabs and the network group. It runs after loading, undoing and starting another new
// record.
void TfrmDPlanoAntigo::ExibirDependentes()
{
    ClientDataSet &plano = Plano();
    if (!plano.isActive())
        return;
    ui->mskInicio->setText(DataExibida(plano.fieldByName(QStringLiteral("dt_inic_comerc")).asString()));
    ui->mskTermino->setText(DataExibida(plano.fieldByName(QStringLiteral("dt_fim_comerc")).asString()));
    // Only an explicit N shows the network tab; an empty flag hides it just as S does.
    MostrarPaginaRede(plano.fieldByName(QStringLiteral("lg_plano_reembolso")).asString() == QLatin1String("N"));
    MostrarPaginaFaixas();
    ui->GrpRede->setEnabled(!SemRedePelaSegmentacao(plano.fieldByName(QStringLiteral("id_tipo_segm")).asInteger()));
}

void TfrmDPlanoAntigo::LimparEscolhaRede()
{
    // Qt refuses to uncheck the checked button of an exclusive group, so exclusivity is lifted
    // while both options are cleared and restored right after.
    m_grpRede->setExclusive(false);
    ui->rbRedeSim->setChecked(false);
    ui->rbRedeNao->setChecked(false);
    m_grpRede->setExclusive(true);
}

// The choice shows the record's flag; an empty flag leaves it as it is.
void TfrmDPlanoAntigo::EscolhaRedeDoRegistro()
{
    const QString rede = Plano().fieldByName(QStringLiteral("lg_plano_reembolso")).asString();
    MostrarPaginaRede(rede == QLatin1String("N"));
    // The flag and the choice run opposite ways: lg_plano_reembolso S means no network and checks
    // rbRedeNao, while N checks rbRedeSim.
    if (rede == QLatin1String("S"))
        ui->rbRedeNao->setChecked(true);
    else if (rede == QLatin1String("N"))
        ui->rbRedeSim->setChecked(true);
}

// Refreshes what depends on the plan's values: the network choice, the locks on code and name, and
// the actions. It does nothing before the window is prepared or while the plan's dataset is
// closed.
void TfrmDPlanoAntigo::AoMudarDados()
{
    if (!m_preparada || !Plano().isActive())
        return;
    EscolhaRedeDoRegistro();
    const QString novo = Plano().fieldByName(QStringLiteral("lg_novo")).asString();
    // With lg_novo N the code and the name are locked, with S they are open. Any other value
    // leaves both fields as they were.
    if (novo == QLatin1String("N") || novo == QLatin1String("S")) {
        const bool travado = novo == QLatin1String("N");
        for (FieldBinder *binder : {m_codigo, m_nome}) {
            binder->setLocked(travado);
            QWidget *controle = binder->control();
            QPalette cores = controle->palette();
            // A locked field takes the window's disabled background and an open one is white, so
            // the lock can be seen without trying to type.
            cores.setColor(QPalette::Base, travado ? palette().color(QPalette::Disabled, QPalette::Window) : QColor(Qt::white));
            controle->setPalette(cores);
        }
    }
    AtualizarAcoes();
}

void TfrmDPlanoAntigo::DigitarData(QLineEdit *mascara, const char *campo)
{
    if (Modo() != ModoNovo && Modo() != ModoAlterar)
        return;
    // MM/AAAA typed, AAAAMM stored; what is not typed yet stays blank.
    const QString digitado = mascara->displayText().remove(QLatin1Char('/'));
    // 03/2024 without its slash is 032024; positions 2 to 5 give 2024 and the first two give 03,
    // so 202403 is stored. The year comes first in storage, which keeps text order equal to date
    // order.
    Gravar(campo, digitado.mid(2, 4) + digitado.left(2));
}

void TfrmDPlanoAntigo::EscolherSegmentacao()
{
    // Read before the next line overwrites the segmentation. The end of the method needs to know
    // whether the former one already ruled out a network.
    const bool semRedeAntes = SemRedePelaSegmentacao(Plano().fieldByName(QStringLiteral("id_tipo_segm")).asInteger());
    // The new segmentation is in the plan before the data module is asked about exclusions that
    // are not permitted, and a refusal has to write a value back.
    Gravar("id_tipo_segm", ui->cmbSegmentacao->currentData());
    TdmPlanoAntigo &dm = *dmPlanoAntigo;
    if (dm.ExisteItemNaoPermitido()) {
        if (MyMessageDlg(QStringLiteral("Ao alterar a Segmentação, podem existir itens de \"Exclusão de Cobertura\" que não "
                                        "sejam permitidos para a nova Segmentação, e portanto, serão apagados.\r\r"
                                        "Confirma a alteração da Segmentação?"),
                         MsgDlgType::Confirmation, MsgDlgBtn::Yes | MsgDlgBtn::No)
            != ModalResult::Yes) {
            Gravar("id_tipo_segm", m_segmentacaoCarregada);
            return;
        }
        dm.ApagarItensNaoPermitidos();
    }
    Field &rede = Plano().fieldByName(QStringLiteral("lg_plano_reembolso"));
    // The new segmentation rules out a network: the flag becomes S whatever it was, and the group
    // is disabled so the user can't contradict it.
    if (SemRedePelaSegmentacao(Plano().fieldByName(QStringLiteral("id_tipo_segm")).asInteger())) {
        Gravar("lg_plano_reembolso", QStringLiteral("S"));
        ui->GrpRede->setEnabled(false);
        MostrarPaginaRede(false);
        return;
    }
    ui->GrpRede->setEnabled(true);
    // A plan without network only because of its former segmentation has
    // its network back; one the user said has none keeps it that way.
    if (rede.asString() != QLatin1String("S") || semRedeAntes) {
        // Going from segmentation 1 to 2 with flag S turns it into N and brings the tab back.
        // Going from 2 to 3 with S takes the other branch and the tab stays hidden. An empty flag
        // also becomes N.
        MostrarPaginaRede(true);
        Gravar("lg_plano_reembolso", QStringLiteral("N"));
    } else {
        MostrarPaginaRede(false);
    }
}

void TfrmDPlanoAntigo::EscolherContratacao()
{
    Gravar("id_tipo_contr", ui->cmbContratacao->currentData());
    // The modality depends on the contracting type, so a choice of type empties it and it must be
    // picked again where types 2 or 3 allow it.
    Gravar("id_tipo_moda_financ", QVariant());
    const int contratacao = Plano().fieldByName(QStringLiteral("id_tipo_contr")).asInteger();
    m_modFinanc->setLocked(contratacao != 2 && contratacao != 3);
}

void TfrmDPlanoAntigo::EscolherTipoReajuste()
{
    // The new type is written first: ConfirmarTipoClausula gets the field with the new type and
    // m_tipoReajusteSalvo with the former one.
    Gravar("id_tipo_clau_reaj", ui->cmbTipoReajuste->currentData());
    ClientDataSet &plano = Plano();
    const TranscricaoClausula t = ConfirmarTipoClausula(plano.fieldByName(QStringLiteral("de_clau_reaj")),
                                                        plano.fieldByName(QStringLiteral("id_tipo_clau_reaj")),
                                                        m_tipoReajusteSalvo, QString());
    if (t != TranscricaoClausula::Manter)
        m_reajuste->setLocked(t == TranscricaoClausula::Bloquear);
    // A price index has meaning only for readjustment type 1, so any other choice clears it from
    // the plan. AtualizarAcoes then locks the combo by the same test.
    if (ui->cmbTipoReajuste->currentData().toInt() != 1 || ui->cmbTipoReajuste->currentIndex() < 0)
        Gravar("ID_INDICE_REAJUSTE", QVariant());
    AtualizarAcoes();
}

// Same steps as for the readjustment type, but no other field hangs on the rescission type, so
// only the transcription's lock may change.
void TfrmDPlanoAntigo::EscolherTipoRescisao()
{
    Gravar("id_tipo_clau_reci", ui->cmbTipoRescisao->currentData());
    ClientDataSet &plano = Plano();
    const TranscricaoClausula t = ConfirmarTipoClausula(plano.fieldByName(QStringLiteral("de_clau_reci")),
                                                        plano.fieldByName(QStringLiteral("id_tipo_clau_reci")),
                                                        m_tipoRescisaoSalvo, QString());
    if (t != TranscricaoClausula::Manter)
        m_rescisao->setLocked(t == TranscricaoClausula::Bloquear);
}

void TfrmDPlanoAntigo::EscolherTipoFaixaEtaria()
{
    Gravar("id_tipo_clau_faix_etaria", ui->cmbTipoFaixaEtaria->currentData());
    ClientDataSet &plano = Plano();
    ClientDataSet &faixas = dmPlanoAntigo->cdsFaixaEtaria;
    Field &tipo = plano.fieldByName(QStringLiteral("id_tipo_clau_faix_etaria"));
    // The extra warning is given only when there is something to lose: type 0 chosen while bands
    // are registered.
    const QString extra = tipo.asInteger() == 0 && !faixas.isEmpty()
                              ? QStringLiteral("Além disso, todas as faixas etárias já cadastradas serão excluídas.")
                              : QString();
    const TranscricaoClausula t =
        ConfirmarTipoClausula(plano.fieldByName(QStringLiteral("de_clau_faix_etaria")), tipo, m_tipoFaixaSalvo, extra);
    if (t != TranscricaoClausula::Manter)
        m_faixaEtaria->setLocked(t == TranscricaoClausula::Bloquear);
    // tipo refers to the plan's own field, so this tests the value left after the confirmation and
    // not the combo. The bands go only if the type is still 0.
    if (tipo.asInteger() == 0 && !faixas.isEmpty())
        ApagarTodos(faixas);
    MostrarPaginaFaixas();
}

void TfrmDPlanoAntigo::EscolherRede(int item)
{
    // The choice counts only while the plan is being edited; in the other modes nothing is written
    // or asked.
    if ((Modo() != ModoNovo && Modo() != ModoAlterar) || !Plano().isActive())
        return;
    if (item == 0) {
        Gravar("lg_plano_reembolso", QStringLiteral("N"));
        MostrarPaginaRede(true);
        m_escolhaRedePendente = false;
        return;
    }
    if (MyMessageDlg(QStringLiteral("Confirma Plano operado exclusivamente por livre escolha de prestadores?"),
                     MsgDlgType::Confirmation, MsgDlgBtn::Yes | MsgDlgBtn::No)
        == ModalResult::Yes) {
        Gravar("lg_plano_reembolso", QStringLiteral("S"));
        MostrarPaginaRede(false);
        m_escolhaRedePendente = false;
        return;
    }
    // The user declined. A new plan whose question is still open goes back to what its record
    // says, which is no option at all when the flag is empty. Otherwise the network option is
    // selected.
    if (Modo() == ModoNovo && m_escolhaRedePendente) {
        LimparEscolhaRede();
        EscolhaRedeDoRegistro();
    } else {
        ui->rbRedeSim->setChecked(true);
    }
}

// Drops the current age band when nothing was entered in it. It acts only in browse state, so a
// row still being typed is left alone, and one filled value among the three is enough to keep the
// band.
void TfrmDPlanoAntigo::ApagarFaixaVazia()
{
    ClientDataSet &faixas = dmPlanoAntigo->cdsFaixaEtaria;
    if (!faixas.isActive() || faixas.state() != DataSetState::Browse || faixas.isEmpty())
        return;
    for (const char *campo : {"nr_idade_inicial", "nr_idade_final", "pc_reajuste"})
        if (!faixas.fieldByName(QLatin1String(campo)).isNull())
            return;
    faixas.remove();
}

// A new exclusion needs the plan's segmentation first: it decides which
// items may be excluded.
void TfrmDPlanoAntigo::AbrirExclusaoCobertura(int modo)
{
    // An empty Odontologico() is taken here as the sign that no segmentation has been set yet.
    if (modo == ModoNovo && dmPlanoAntigo->Odontologico().isEmpty()) {
        MyMessageDlg(QStringLiteral("É necessário definir a segmentação do plano antes de inserir uma exclusão de cobertura."),
                     MsgDlgType::Error, MsgDlgBtn::Ok);
        return;
    }
    // The other modes work on an existing exclusion, so with an empty list there is nothing to
    // open.
    if (modo != ModoNovo && dmPlanoAntigo->cdsExcCobert.isEmpty())
        return;
    TfrmDExcCobertura editor(this);
    editor.DefinirModo(modo);
    editor.exec();
}

void TfrmDPlanoAntigo::MoverEstabelecimentos(bool paraRede, bool todos)
{
    TdmPlanoAntigo &dm = *dmPlanoAntigo;
    DataGrid *grade = paraRede ? ui->grdEntidadesDisponiveis : ui->grdRedeHospitalar;
    // The bookmarks come from the grid of the list that loses the rows: the available
    // establishments when moving into the network, the network otherwise.
    QList<Bookmark> selecionados = grade->selectedBookmarks();
    MoverRegistros(paraRede ? dm.cdsEntidadesDisponiveis : dm.cdsRedeHospitalar,
                   paraRede ? dm.cdsRedeHospitalar : dm.cdsEntidadesDisponiveis, todos, selecionados);
    // The moved rows have left this list, so a selection kept on them would point at nothing
    // useful.
    grade->clearRowSelection();
}

void TfrmDPlanoAntigo::ConsultarEstabelecimento(ClientDataSet &lista, DataGrid *grade)
{
    grade->clearRowSelection();
    if (lista.isEmpty())
        return;
    TfrmDEstabSaude detalhe(this);
    detalhe.DefinirModo(ModoConsultar);
    // The mode and the key are both set before exec, so the window knows which establishment to
    // show when it opens.
    detalhe.ChaveValor = {lista.fieldByName(QStringLiteral("id_estab_saude")).value()};
    detalhe.exec();
}

// The plan's rules; whatever their outcome, a date that failed gets the cursor.
void TfrmDPlanoAntigo::CriticarEFocarData()
{
    TirarFocoDoFormulario();
    if (Modo() != ModoNovo && Modo() != ModoAlterar)
        return;
    // The abort is held back so the failed date can be focused first, then raised again at the
    // end. Other exceptions leave at once, without touching the focus.
    bool passou = true;
    try {
        dmPlanoAntigo->CriticarPlano(Plano());
    } catch (const SilentAbort &) {
        passou = false;
    }
    // If both dates failed, the start date gets the cursor.
    QLineEdit *data = dmPlanoAntigo->FalhaDataInicio() ? ui->mskInicio
                      : dmPlanoAntigo->FalhaDataFim()  ? ui->mskTermino
                                                       : nullptr;
    if (data) {
        // The outer page and then the inner one are brought forward before the focus is set, since
        // the date fields can't be seen or typed in while their page is hidden.
        ui->pgcPlanoAntigo->setCurrentWidget(ui->tbsEconomicoFinanc);
        ui->pgcEconomicFinanc->setCurrentWidget(ui->tbsDiversos);
        data->setFocus(Qt::OtherFocusReason);
    }
    if (!passou)
        throw SilentAbort();
}

// An abort in the rules leaves this method before the base class confirms, so a plan that fails is
// not written. In the read-only modes, deletion among them, the rules are skipped and the base
// class acts directly.
void TfrmDPlanoAntigo::Confirmar()
{
    CriticarEFocarData();
    TfrmModDetalhe::Confirmar();
}

void TfrmDPlanoAntigo::ConfirmarENovo()
{
    CriticarEFocarData();
    TfrmModDetalhe::ConfirmarENovo();
    // From here on the plan is the next new record, so the window goes back to its first pages.
    TrazerPrimeirasPaginas();
    // The new record's own (empty) dates and network choice.
    ExibirDependentes();
    LimparEscolhaRede();
    // Asked afresh for each new plan; otherwise the answer given for the previous one would count
    // as an answer for this one.
    m_escolhaRedePendente = true;
}

void TfrmDPlanoAntigo::Limpar()
{
    TfrmModDetalhe::Limpar();
    // The date masks are plain edits filled by ExibirDependentes, so they are emptied here by
    // hand.
    ui->mskInicio->clear();
    ui->mskTermino->clear();
    LimparEscolhaRede();
    m_escolhaRedePendente = true;
}

void TfrmDPlanoAntigo::Desfazer()
{
    TfrmModDetalhe::Desfazer();
    // The base class has restored the plan's data by now; the masks and conditional tabs must then
    // be reread from it.
    ExibirDependentes();
}
