// Writing phase 1: each accepted plan replaces the stored plan of its code,
// with everything that hangs from it; its clauses and bands follow it.

#include "CargaImportacao.h"
#include "CriticaImportacao.h"
#include "GravacaoImportacao.h"
#include "MessageError.h"
#include "UDmConexao.h"
#include "UTOperadora.h"
#include "UdmImportacao.h"
#include "UdmPlanoAntigo.h"
#include "data/ClientDataSet.h"
#include "data/Field.h"

#include <optional>

namespace {

// Lines between two turns of the user interface's pending events.
constexpr int LinhasPorEventos = 1;
// Rows a view keeps before it is emptied at a plan line.
constexpr int LimiteVisao = 1000;

void Definir(ClientDataSet &visao, const char *campo, const QVariant &valor)
{
    visao.fieldByName(QLatin1String(campo)).setValue(valor);
}

QString ChaveCodigo(const QString &codigo)
{
    return codigo.trimmed().toCaseFolded();
}

} // namespace

bool GravacaoImportacao::GravarFase1()
{
    const LinhasImportacao &linhas = m_dm.cdsImportacao;
    if (PrepararProgresso)
        PrepararProgresso(true, 0, linhas.recordCount());
    m_plano.reset();
    bool gravou = false;
    try {
        LerRejeitados();
        LerPlanosGravados();
        m_indicesReajuste.clear();
        ClientDataSet &indices = m_dm.qryIndiceReajuste;
        for (indices.first(); !indices.eof(); indices.next())
            m_indicesReajuste.insert(indices.fieldByName(QStringLiteral("id_indice_reajuste")).asInteger());
        for (ClientDataSet *visao : m_dm.VisoesGravacao())
            ReabrirVisao(*visao);

        const auto gravarLinha = [this](int d) {
            GravarLinhaFase1(d);
            GravarPendentes();
        };
        gravou = PercorrerLinhas(gravarLinha, LinhasPorEventos, nullptr, [this] { DescartarVisoes(); })
            && ConcluirFase([this] { MarcarFase(1); });
    } catch (...) {
        Encerrar();
        throw;
    }
    Encerrar();
    return gravou;
}

void GravacaoImportacao::GravarLinhaFase1(int d)
{
    switch (d) {
    case 2:
        GravarPlanoFase1();
        break;
    case 3:
        GravarClausulaPlano(QStringLiteral("id_tipo_clau_reaj"), QStringLiteral("de_clau_Reaj"), QLatin1Char('3'), 25,
                            true);
        break;
    case 4: {
        if (!PlanoAceito())
            return;
        if (!m_plano) {
            AvisarSemPlano();
            return;
        }
        const int tipoClausula = N(20, 1);
        Executar(QStringLiteral("INSERT INTO TB_CLAUSULA_IMPAC_FINANC (id_plano_antigo, id_tipo_clau_impa_financ, "
                                "de_clau_financ) VALUES (?, ?, ?)"),
                 {m_plano->id, tipoClausula,
                  m_carga.LerTextoMultilinha(QLatin1Char('4'), 24, ModoLeituraTexto::Gravacao, ChavePlanoDaLinha())},
                 UpdateKind::Insert);
        break;
    }
    case 5:
        GravarClausulaPlano(QStringLiteral("id_tipo_clau_reci"), QStringLiteral("de_clau_reci"), QLatin1Char('5'), 24,
                            false);
        break;
    case 6:
        GravarClausulaPlano(QStringLiteral("id_tipo_clau_faix_etaria"), QStringLiteral("de_clau_faix_etaria"),
                            QLatin1Char('6'), 24, false);
        break;
    case 7:
        if (!RegistroAceito(m_dm.cdsCriticaFaixaEtaria, NumeroLinha()) || !m_plano)
            return;
        Executar(QStringLiteral("INSERT INTO TB_FAIXA_ETARIA (id_plano_antigo, nr_idade_inicial, nr_idade_final, "
                                "pc_reajuste) VALUES (?, ?, ?, ?)"),
                 {m_plano->id, N(20, 2), N(22, 2), N(24, 5) / 100.0}, UpdateKind::Insert);
        break;
    default:
        break;
    }
}

void GravacaoImportacao::GravarPlanoFase1()
{
    if (!RegistroAceito(m_dm.cdsCriticaPlanoAntigo, NumeroLinha())) {
        m_plano.reset();
        return;
    }
    const QString codigo = Colunas(14, 20).trimmed();
    for (ClientDataSet *visao : m_dm.VisoesGravacao())
        if (visao->recordCount() > LimiteVisao)
            ReabrirVisao(*visao);
    if (const auto gravado = m_planosGravados.constFind(ChaveCodigo(codigo)); gravado != m_planosGravados.cend()) {
        if (!ApagarPlano(gravado.value()))
            Falhar(QStringLiteral("Não foi possível excluir o plano ") + codigo + QStringLiteral(" já cadastrado."));
        m_planosGravados.erase(gravado);
        ReabrirVisao(m_dm.cdsPlanoAntigo);
    }

    ClientDataSet &planos = m_dm.cdsPlanoAntigo;
    planos.append();
    Definir(planos, "nr_reg_oper", Operadora() ? Operadora()->Registro : QString());
    Definir(planos, "cd_plano_oper", codigo);
    Definir(planos, "nm_comercial_plano", Colunas(34, 60).trimmed());
    const auto codigoInformado = [&](int coluna) {
        const int valor = N(coluna, 2);
        return valor == 0 ? QVariant() : QVariant(valor);
    };
    Definir(planos, "id_tipo_contr", codigoInformado(94));
    Definir(planos, "id_tipo_segm", codigoInformado(96));
    Definir(planos, "id_tipo_abran", codigoInformado(98));
    Definir(planos, "id_tipo_moda_financ", codigoInformado(100));
    Definir(planos, "dt_inic_comerc", Colunas(102, 6));
    Definir(planos, "dt_fim_comerc", Colunas(108, 6));
    const int segmentacao = N(96, 2);
    const auto seInformado = [&](int coluna) {
        const QString valor = Colunas(coluna, 1);
        return valor.trimmed().isEmpty() ? QVariant() : QVariant(valor);
    };
    if (segmentacao == 1 || segmentacao == 4 || segmentacao == 8)
        Definir(planos, "lg_plano_reembolso", QStringLiteral("S"));
    else
        Definir(planos, "lg_plano_reembolso", seInformado(114));
    Definir(planos, "lg_fm_coparticipacao", seInformado(115));
    Definir(planos, "lg_fm_franquia", seInformado(116));
    Definir(planos, "lg_novo", QStringLiteral("S"));
    Postar(planos);

    const int id = planos.fieldByName(QStringLiteral("id_plano_antigo")).asInteger();
    m_plano = PlanoAtual{planos.fieldByName(QStringLiteral("cd_plano_oper")).asString(), id, NumeroLinha()};
    m_planosGravados.insert(ChaveCodigo(codigo), id);
}

void GravacaoImportacao::GravarClausulaPlano(const QString &campoTipo, const QString &campoTexto, QChar tipo,
                                             int coluna, bool comIndice)
{
    if (!PlanoAceito())
        return;
    if (!m_plano) {
        AvisarSemPlano();
        return;
    }
    const int tipoClausula = N(20, 1);
    const QString texto = m_carga.LerTextoMultilinha(tipo, coluna, ModoLeituraTexto::Gravacao, ChavePlanoDaLinha());
    // The index, read on the text's last line, is stored only when it is a
    // known one; anything else leaves it as it was.
    std::optional<int> indice;
    if (comIndice && tipoClausula == 1) {
        try {
            if (const int lido = N(21, 1); m_indicesReajuste.contains(lido))
                indice = lido;
        } catch (const std::exception &) {
        }
    }
    const QString atribuicoes = campoTipo + QStringLiteral(" = ?, ") + campoTexto + QStringLiteral(" = ?")
        + (indice ? QStringLiteral(", id_indice_reajuste = ?") : QString());
    const QString sql = QStringLiteral("UPDATE TB_PLANO_ANTIGO SET ") + atribuicoes
        + QStringLiteral(" WHERE id_plano_antigo = ?");
    const int alteradas = indice ? Executar(sql, {tipoClausula, texto, *indice, m_plano->id}, UpdateKind::Modify)
                                 : Executar(sql, {tipoClausula, texto, m_plano->id}, UpdateKind::Modify);
    if (alteradas == 0)
        throw MessageError(notFoundMessage());
}

void GravacaoImportacao::AvisarSemPlano()
{
    m_erros.append(QStringLiteral("Não foi encontrada a linha \"Dados Econômico-Financeiros dos Planos Antigos\" "
                                  "referente a linha ")
                   + QString::number(NumeroLinha()) + QStringLiteral(" do arquivo."));
}
