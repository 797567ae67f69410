#include "CargaImportacao.h"

#include "ErroConversao.h"
#include "MessageError.h"
#include "UDmConexao.h"
#include "UdmImportacao.h"
#include "data/ClientDataSet.h"
#include "data/Field.h"
#include "data/FieldFormat.h"
#include "interaction/Presenter.h"

#include <QDate>

namespace {

// Lines between two turns of the user interface's pending events.
constexpr int LinhasPorEventos = 500;

const QString Importando = QStringLiteral("Importando ");

// What the report of empty pieces calls each multi-line text, by columns 3-4.
QString RotuloTexto(const QString &tipo)
{
    // Column 4 alone would not do: record type 3 is the adjustment clause in phase 1 ("13") and
    // the coverage clause in phase 2 ("23"). A pair not listed here gives no label, and the report
    // then goes without one.
    if (tipo == QLatin1String("13"))
        return QStringLiteral(": O texto da cláusula de reajuste do plano antigo");
    if (tipo == QLatin1String("14"))
        return QStringLiteral(": O texto da cláusula de impacto financeiro");
    if (tipo == QLatin1String("15"))
        return QStringLiteral(": O texto da cláusula de rescisão do plano antigo");
    if (tipo == QLatin1String("16"))
        return QStringLiteral(": O texto da cláusula de faixa etária do plano antigo");
    if (tipo == QLatin1String("23"))
        return QStringLiteral(": O texto da cláusula de cobertura assistencial do plano antigo em vigor");
    if (tipo == QLatin1String("24"))
        return QStringLiteral(": O texto da cláusula de exclusão em vigor do plano antigo");
    if (tipo == QLatin1String("26"))
        return QStringLiteral(": A descrição de outras exclusões de cobertura do plano antigo");
    return QString();
}

// A new row filled by preencher and posted; on any failure the row is
// given up and the table keeps what it had.
void Acrescentar(ClientDataSet &tabela, const std::function<void()> &preencher)
{
    // preencher runs while this row is open. It may move the cursor of the imported lines, as the
    // reading of clause texts does, but it must leave tabela itself on the new row, or the values
    // would land elsewhere.
    tabela.append();
    try {
        preencher();
        tabela.post();
    } catch (...) {
        tabela.cancel();
        throw;
    }
}

// The current row changed by preencher, or left as it was on a failure.
void Alterar(ClientDataSet &tabela, const std::function<void()> &preencher)
{
    tabela.edit();
    try {
        preencher();
        tabela.post();
    } catch (...) {
        tabela.cancel();
        throw;
    }
}

void Definir(ClientDataSet &tabela, const QString &campo, const QVariant &valor)
{
    tabela.fieldByName(campo).setValue(valor);
}

// DDMMAAAA written DD/MM/AAAA when it is a calendar date; empty otherwise.
QString DataComBarras(const QString &data)
{
    const QString comBarras = data.mid(0, 2) + QLatin1Char('/') + data.mid(2, 2) + QLatin1Char('/') + data.mid(4, 4);
    // The parse checks the calendar as well as the shape: "05112006" becomes "05/11/2006", while
    // "31022006" gives an empty text. A text shorter than eight characters leaves a part of the
    // date too short and fails the same way.
    return QDate::fromString(comBarras, QStringLiteral("dd/MM/yyyy")).isValid() ? comBarras : QString();
}

bool EmBranco(const QString &texto)
{
    return texto.trimmed().isEmpty();
}

} // namespace

CargaImportacao::CargaImportacao(TdmImportacao &dm, TDmConexao &conexao, ListaErros &erros)
    : m_dm(dm),
      m_conexao(conexao),
      m_erros(erros),
      m_linhas(dm.cdsImportacao)
{
}

// Everything carried from line to line is reset first, so that a second load does not inherit the
// plan, the keys or the stored plan codes of the one before. The progress display is closed on
// both ways out, and an exception goes on to the caller after that.
void CargaImportacao::CarregarDados(int fase)
{
    DefinirUltimaMensagemErro(QString());
    m_dm.EsvaziarTabelasCritica();
    m_valoresRepetidos.clear();
    m_planosGravados.reset();
    m_codigoPlano.clear();
    m_primeiroPlano.clear();
    m_chavePlano = 0;
    m_contadorExclusoes = 0;

    if (IniciarProgresso)
        IniciarProgresso(MensagemCarga, m_linhas.recordCount());
    try {
        CarregarLinhas(fase);
    } catch (...) {
        if (EncerrarProgresso)
            EncerrarProgresso();
        throw;
    }
    if (EncerrarProgresso)
        EncerrarProgresso();
}

// Walks the lines once, but one turn may consume several of them: a clause text is read to its end
// inside the switch, and the cursor is left on its last piece for next() to move on from.
void CargaImportacao::CarregarLinhas(int fase)
{
    const int total = m_linhas.recordCount();
    int desdeEventos = 0;
    // The percentage's text is formatted again only when it changes: a
    // hundred times in a file of a million lines.
    qint64 ultimaPorcentagem = -1;
    QString porcentagem;
    for (m_linhas.first(); !m_linhas.eof(); m_linhas.next()) {
        // Read for every line that starts a turn, before the phase is looked at, so a line without
        // a number in column 4 ends the load even where its record type would be ignored.
        const int d = N(4, 1);
        if (ProgressoCarga) {
            const int posicao = NumeroLinhaAtual();
            if (const qint64 agora = qint64(posicao) * 100 / total; agora != ultimaPorcentagem) {
                ultimaPorcentagem = agora;
                porcentagem = formatFloat(double(agora), QStringLiteral("###%"));
            }
            ProgressoCarga(posicao, porcentagem);
        }
        switch (fase) {
        case 1:
            CarregarLinhaFase1(d);
            break;
        case 2:
            CarregarLinhaFase2(d);
            break;
        default:
            CarregarLinhaFase3(d);
            break;
        }
        // Lines ahead of the first plan are noted with key 0. Pieces inside a clause text have
        // been noted by LerTextoMultilinha already, and this covers the line the cursor now stands
        // on. Phase 3 keeps no current plan, so its lines are left alone.
        if (fase == 1 || fase == 2)
            AnotarPlanoNaLinha(m_chavePlano);
        if (++desdeEventos == LinhasPorEventos) {
            desdeEventos = 0;
            presenter().processEvents();
        }
    }
}

// Record types 3, 5 and 6 change fields of the plan row staged earlier, whereas 4 and 7 add rows
// of their own that point to the plan through m_chavePlano. Other digits are passed over.
void CargaImportacao::CarregarLinhaFase1(int d)
{
    switch (d) {
    case 2:
        CarregarPlanoFase1();
        break;
    case 3:
        CarregarClausulaPlano(QStringLiteral("id_tipo_clau_reaj"),
                              "Número identificador do tipo de cláusula reajuste com valor inválido",
                              QStringLiteral("de_clau_reaj"), QLatin1Char('3'), 25, true);
        break;
    case 4: {
        ClientDataSet &clausulas = m_dm.cdsCriticaClaImpFinanc;
        const int numero = clausulas.recordCount() + 1;
        const int linha = NumeroLinhaAtual();
        Acrescentar(clausulas, [&] {
            Definir(clausulas, QStringLiteral("id_clau_impa_financ"), numero);
            Definir(clausulas, QStringLiteral("id_plano_antigo"), m_chavePlano);
            Definir(clausulas, QStringLiteral("id_tipo_clau_impa_financ"),
                    N(20, 1, QStringLiteral("Número identificador do tipo de cláusula de impacto com valor inválido")));
            Definir(clausulas, QStringLiteral("de_clau_financ"),
                    LerTextoMultilinha(QLatin1Char('4'), 24, ModoLeituraTexto::LeituraFase1, m_chavePlano));
            Definir(clausulas, QStringLiteral("Linha"), linha);
        });
        break;
    }
    case 5:
        CarregarClausulaPlano(QStringLiteral("id_tipo_clau_reci"),
                              "Número identificador do tipo de cláusula de rescisão com valor inválido",
                              QStringLiteral("de_clau_reci"), QLatin1Char('5'), 24, false);
        break;
    case 6:
        CarregarClausulaPlano(QStringLiteral("id_tipo_clau_faix_etaria"),
                              "Número identificador do tipo de cláusula de faixa etária com valor inválido",
                              QStringLiteral("de_clau_faix_etaria"), QLatin1Char('6'), 24, false);
        break;
    case 7: {
        ClientDataSet &faixas = m_dm.cdsCriticaFaixaEtaria;
        Acrescentar(faixas, [&] {
            Definir(faixas, QStringLiteral("id_plano_antigo"), m_chavePlano);
            Definir(faixas, QStringLiteral("nr_idade_inicial"),
                    N(20, 2, QStringLiteral("Idade inicial de faixa etária com valor inválido")));
            Definir(faixas, QStringLiteral("nr_idade_final"),
                    N(22, 2, QStringLiteral("Idade final de faixa etária com valor inválido")));
            // The file writes the percentage with two implied decimals: "01250" is staged as 12.5.
            Definir(faixas, QStringLiteral("pc_reajuste"),
                    N(24, 5, QStringLiteral("Percentual de faixa etária com valor inválido")) / 100.0);
            Definir(faixas, QStringLiteral("Linha"), NumeroLinhaAtual());
        });
        break;
    }
    default:
        break;
    }
}

// Each plan line gets the next key, 1 for the first, even when its code has been seen before. The
// key exists only within this load, and later lines use it until another plan line arrives.
void CargaImportacao::CarregarPlanoFase1()
{
    ++m_chavePlano;
    m_codigoPlano = Colunas(14, 20).trimmed();
    ClientDataSet &planos = m_dm.cdsCriticaPlanoAntigo;
    Acrescentar(planos, [&] {
        Definir(planos, QStringLiteral("id_plano_antigo"), m_chavePlano);
        Definir(planos, QStringLiteral("cd_plano_oper"), m_codigoPlano);
        Definir(planos, QStringLiteral("nm_comercial_plano"), Colunas(34, 60));
        Definir(planos, QStringLiteral("id_tipo_contr"),
                N(94, 2, QStringLiteral("Código tipo de contratação com valor inválido")));
        const int segmentacao = N(96, 2, QStringLiteral("Código tipo de segmentação com valor inválido"));
        Definir(planos, QStringLiteral("id_tipo_segm"), segmentacao);
        Definir(planos, QStringLiteral("id_tipo_abran"),
                N(98, 2, QStringLiteral("Código tipo de abrangência com valor inválido")));
        // "00" leaves the financing field unset instead of staging a zero. The blank flags further
        // down are left unset in the same way.
        if (Colunas(100, 2) != QLatin1String("00"))
            Definir(planos, QStringLiteral("id_tipo_moda_financ"),
                    N(100, 2, QStringLiteral("Código modalidade de financiamneto com valor inválido")));
        Definir(planos, QStringLiteral("dt_inic_comerc"), ColunaRepetida(102, 6));
        Definir(planos, QStringLiteral("dt_fim_comerc"), ColunaRepetida(108, 6));
        // These three segmentations force "S" whatever column 114 holds. For the others the column
        // is taken as written, or the field is left unset when it is blank.
        if (segmentacao == 1 || segmentacao == 4 || segmentacao == 8)
            Definir(planos, QStringLiteral("lg_plano_reembolso"), QStringLiteral("S"));
        else if (!EmBranco(Colunas(114, 1)))
            Definir(planos, QStringLiteral("lg_plano_reembolso"), ColunaRepetida(114, 1));
        if (!EmBranco(Colunas(115, 1)))
            Definir(planos, QStringLiteral("lg_fm_coparticipacao"), ColunaRepetida(115, 1));
        if (!EmBranco(Colunas(116, 1)))
            Definir(planos, QStringLiteral("lg_fm_franquia"), ColunaRepetida(116, 1));
        Definir(planos, QStringLiteral("Linha"), NumeroLinhaAtual());
    });
    // Done after the post, when the table stands on the finished row. A repeated code keeps the
    // bookmark of its first row, which is the one CarregarClausulaPlano changes.
    if (!m_primeiroPlano.contains(m_codigoPlano))
        m_primeiroPlano.insert(m_codigoPlano, planos.bookmark());
}

// Stores a clause's type and text in the plan row with the current code. The type sits in column
// 20 in all cases, but the text starts at colunaTexto: 25 for the adjustment clause, whose index
// takes column 21, and 24 for the other two. With comIndice false the index field is not touched.
void CargaImportacao::CarregarClausulaPlano(const QString &campoTipo, const char *mensagemTipo,
                                            const QString &campoTexto, QChar tipo, int colunaTexto, bool comIndice)
{
    ClientDataSet &planos = m_dm.cdsCriticaPlanoAntigo;
    // A blank code is staged as no code at all: the search tells what it matches.
    if (m_codigoPlano.isEmpty()) {
        // The code is also empty before the first plan line has been read. On a return from here
        // the cursor has not moved, so the remaining pieces of the text come back through the main
        // loop one by one and meet the same test.
        if (!planos.locate(QStringLiteral("cd_plano_oper"), m_codigoPlano))
            return;
    } else if (const auto primeiro = m_primeiroPlano.constFind(m_codigoPlano); primeiro == m_primeiroPlano.cend()) {
        return;
    } else if (planos.bookmark() != primeiro.value()) {
        // Clauses usually follow their plan, which is then the current row already, and the move
        // is spared. It is needed when a repeated code has added a later row.
        planos.gotoBookmark(primeiro.value());
    }
    Alterar(planos, [&] {
        if (comIndice)
            Definir(planos, QStringLiteral("ID_indice_reajuste"), 0);
        Definir(planos, campoTipo, N(20, 1, QString::fromUtf8(mensagemTipo)));
        if (comIndice && Colunas(20, 1) == QLatin1String("1"))
            Definir(planos, QStringLiteral("ID_indice_reajuste"),
                    N(21, 1,
                      QStringLiteral("Número identificador do índice de correção do plano com valor inválido")));
        Definir(planos, campoTexto,
                LerTextoMultilinha(tipo, colunaTexto, ModoLeituraTexto::LeituraFase1, m_chavePlano));
    });
}

// The same digits as in phase 1 now stand for other records: 3 and 4 are coverage and exclusion
// clauses, 5 is an exclusion, and 6 to 9 add to an exclusion found by its sequence number, so they
// must come after it in the file.
void CargaImportacao::CarregarLinhaFase2(int d)
{
    switch (d) {
    case 2:
        CarregarPlanoFase2();
        break;
    case 3:
        CarregarClausulaAssistencial(m_dm.cdsCriticaClaCobAssist, QStringLiteral("id_clau_cobe_assi"),
                                     QStringLiteral("de_clau_cobe_assi"), QLatin1Char('3'));
        break;
    case 4:
        CarregarClausulaAssistencial(m_dm.cdsCriticaClaExclusao, QStringLiteral("id_clau_exclusao"),
                                     QStringLiteral("de_clau_exclusao"), QLatin1Char('4'));
        break;
    case 5:
        CarregarExclusao();
        break;
    case 6:
        CarregarOutrasExclusoes();
        break;
    case 7: {
        ClientDataSet &atendimentos = m_dm.cdsCriticaAtendExcCobert;
        CarregarFilhoExclusao(atendimentos,
                              "Número sequencial da exclusão de cobertura a qual se refere atendimento excluído com "
                              "valor inválido",
                              [&] {
                                  Definir(atendimentos, QStringLiteral("id_tipo_atend"),
                                          N(20, 2,
                                            QStringLiteral("Número identificador do tipo do atendimento excluido da "
                                                           "cobertura com valor inválido")));
                              });
        break;
    }
    case 8: {
        ClientDataSet &especialidades = m_dm.cdsCriticaEspecExcCobert;
        CarregarFilhoExclusao(especialidades,
                              "Número sequencial da exclusão de cobertura a qual se refere a especialidade excluída "
                              "com valor inválido",
                              [&] {
                                  Definir(especialidades, QStringLiteral("id_especialidade"),
                                          N(20, 5,
                                            QStringLiteral("Número identificador do tipo da especialidade excluída "
                                                           "da cobertura com valor inválido")));
                              });
        break;
    }
    case 9: {
        ClientDataSet &diagnosticos = m_dm.cdsCriticaDiagExcCobert;
        CarregarFilhoExclusao(diagnosticos,
                              "Número sequencial da exclusão de diagnóstico a qual se refere o texto com valor "
                              "inválido",
                              [&] {
                                  // A missing code is reported in the error list and the row is
                                  // still posted, whereas a number that cannot be read throws and
                                  // ends the load.
                                  const QString diagnostico = ColunaRepetida(20, 3);
                                  if (diagnostico.isEmpty())
                                      m_erros.append(DescricaoPlanoAtual()
                                                     + QStringLiteral(": Código identificador de diagnóstico "
                                                                      "excluido não informado."));
                                  Definir(diagnosticos, QStringLiteral("cd_diagnostico"), diagnostico);
                              });
        break;
    }
    default:
        break;
    }
}

// Unlike phase 1, the key comes from the plans already stored in the database. A code not found
// there gives -1, which is staged as key 0, and the lines below that plan carry 0 as well. The
// plan row is added either way, so that error reports can name its line and code.
void CargaImportacao::CarregarPlanoFase2()
{
    m_codigoPlano = Colunas(14, 20).trimmed();
    const int id = IdPlanoGravado(m_codigoPlano);
    m_chavePlano = id == -1 ? 0 : id;
    ClientDataSet &planos = m_dm.cdsCriticaPlanoAntigo;
    Acrescentar(planos, [&] {
        Definir(planos, QStringLiteral("id_plano_antigo"), m_chavePlano);
        Definir(planos, QStringLiteral("cd_plano_oper"), m_codigoPlano);
        Definir(planos, QStringLiteral("nm_comercial_plano"), Colunas(34, 60));
        Definir(planos, QStringLiteral("Linha"), NumeroLinhaAtual());
    });
}

// Rows are numbered from 1 across the whole load, not per plan. As with the financial clause of
// phase 1, number and line are fixed before the text is read, since the reading moves the cursor.
void CargaImportacao::CarregarClausulaAssistencial(ClientDataSet &tabela, const QString &campoId,
                                                   const QString &campoTexto, QChar tipo)
{
    const int numero = tabela.recordCount() + 1;
    const int linha = NumeroLinhaAtual();
    Acrescentar(tabela, [&] {
        Definir(tabela, campoId, numero);
        Definir(tabela, QStringLiteral("id_plano_antigo"), m_chavePlano);
        Definir(tabela, campoTexto, LerTextoMultilinha(tipo, 23, ModoLeituraTexto::LeituraFase2, m_chavePlano));
        Definir(tabela, QStringLiteral("Linha"), linha);
    });
}

// Two numbers identify an exclusion: the running one, made here, is what child rows store, and
// seqexclusao, from columns 14 to 19, is what the lines of types 6 to 9 use to find it.
void CargaImportacao::CarregarExclusao()
{
    ++m_contadorExclusoes;
    ClientDataSet &exclusoes = m_dm.cdsCriticaExcCobert;
    Acrescentar(exclusoes, [&] {
        Definir(exclusoes, QStringLiteral("id_excl_cobertura"), m_contadorExclusoes);
        Definir(exclusoes, QStringLiteral("id_plano_antigo"), m_chavePlano);
        Definir(exclusoes, QStringLiteral("seqexclusao"),
                N(14, 6, QStringLiteral("Número sequencial da exclusão de cobertura com valor inválido")));
        Definir(exclusoes, QStringLiteral("id_item_excl_cobert"),
                N(20, 2, QStringLiteral("Código do item de exclusão de cobertura com valor inválido")));
        Definir(exclusoes, QStringLiteral("id_tipo_excl_cobert"),
                N(22, 1, QStringLiteral("Código do tipo de exclusão de cobertura com valor inválido")));
        Definir(exclusoes, QStringLiteral("nr_quant_por_ano"),
                N(23, 3,
                  QStringLiteral("Quantidade limite de acesso ao item de exclusão de cobertura com valor inválido")));
        Definir(exclusoes, QStringLiteral("de_outros_itens_excl_cobert"), Colunas(26, 80).trimmed());
        Definir(exclusoes, QStringLiteral("Linha"), NumeroLinhaAtual());
    });
}

// The long text belongs to an exclusion staged earlier, so it changes that row instead of adding
// one. When the sequence number matches none, the line is skipped and the following pieces return
// through the main loop to be skipped likewise.
void CargaImportacao::CarregarOutrasExclusoes()
{
    ClientDataSet &exclusoes = m_dm.cdsCriticaExcCobert;
    if (!exclusoes.locate(QStringLiteral("seqexclusao"), N(14, 6)))
        return;
    Alterar(exclusoes, [&] {
        Definir(exclusoes, QStringLiteral("de_outras_excl_cobert"),
                LerTextoMultilinha(QLatin1Char('6'), 29, ModoLeituraTexto::LeituraFase2, m_chavePlano));
    });
}

// Shared by the three kinds of line that detail an exclusion. The sequence number is exchanged for
// the exclusion's running key, and a line whose exclusion is not staged adds no row. campos runs
// between append and post, so a failure in it cancels the row.
void CargaImportacao::CarregarFilhoExclusao(ClientDataSet &tabela, const char *mensagemSequencial,
                                            const std::function<void()> &campos)
{
    ClientDataSet &exclusoes = m_dm.cdsCriticaExcCobert;
    if (!exclusoes.locate(QStringLiteral("seqexclusao"), N(14, 6, QString::fromUtf8(mensagemSequencial))))
        return;
    const QVariant exclusao = exclusoes.fieldByName(QStringLiteral("id_excl_cobertura")).value();
    Acrescentar(tabela, [&] {
        Definir(tabela, QStringLiteral("id_plano_antigo"), m_chavePlano);
        Definir(tabela, QStringLiteral("id_excl_cobertura"), exclusao);
        campos();
        Definir(tabela, QStringLiteral("Linha"), NumeroLinhaAtual());
    });
}

// Here type 2 is a health establishment and type 3 a link to the hospital network. Other types are
// ignored.
void CargaImportacao::CarregarLinhaFase3(int d)
{
    if (d == 2)
        CarregarEstabelecimento();
    else if (d == 3)
        CarregarVinculo();
}

void CargaImportacao::CarregarEstabelecimento()
{
    ClientDataSet &estabelecimentos = m_dm.cdsCriticaEstabSaude;
    Acrescentar(estabelecimentos, [&] {
        Definir(estabelecimentos, QStringLiteral("id_estab_saude"),
                N(5, 9, QStringLiteral("Número identificador entidade hospitalar com valor inválido")));
        Definir(estabelecimentos, QStringLiteral("cd_cnpj_estab_saude"), Colunas(14, 14));
        Definir(estabelecimentos, QStringLiteral("nm_razao_social_estab_saude"), Colunas(28, 60).trimmed());
        Definir(estabelecimentos, QStringLiteral("codigomunicipio"),
                N(88, 7, QStringLiteral("Código do município com valor inválido")));
        const QString novo = Colunas(95, 1);
        // Any other character, a blank included, leaves the field unset.
        if (novo == QLatin1String("S") || novo == QLatin1String("N"))
            Definir(estabelecimentos, QStringLiteral("lg_novo"), novo);
        Definir(estabelecimentos, QStringLiteral("Linha"), NumeroLinhaAtual());
        Definir(estabelecimentos, QStringLiteral("cd_cnes"), Colunas(96, 7).trimmed());
        Definir(estabelecimentos, QStringLiteral("cd_tipo_estab_saude"),
                N(103, 4,
                  QStringLiteral("Código identificador do tipo de entidade hospitalar com valor inválido")));

        QString vinculo = Colunas(107, 8).trimmed();
        // A blank date is accepted and staged as empty. Anything else must be a real date, or
        // Falhar throws and the row being filled is given up.
        if (!vinculo.isEmpty()) {
            vinculo = DataComBarras(vinculo);
            if (vinculo.isEmpty())
                Falhar(QStringLiteral("Data de vinculo com valor inválido"));
        }
        Definir(estabelecimentos, QStringLiteral("dt_vinculo_oper"), vinculo);
        Definir(estabelecimentos, QStringLiteral("cd_tipo_contrato_estab_saude"), Colunas(115, 1).trimmed());

        QString contrato = Colunas(116, 8).trimmed();
        // The contract date is checked and rewritten with slashes only for type "2000". For the
        // other types the trimmed columns are staged as they stand.
        if (Colunas(103, 4) == QLatin1String("2000") && !contrato.isEmpty()) {
            contrato = DataComBarras(contrato);
            if (contrato.isEmpty())
                Falhar(QStringLiteral("Data de contrato com valor inválido para tipo de vinculo contratualizado"));
        }
        Definir(estabelecimentos, QStringLiteral("dt_contrato_oper"), contrato);
    });
}

void CargaImportacao::CarregarVinculo()
{
    m_dm.cdsCriticaRedeHospitalar.append(Colunas(5, 20).trimmed(), Colunas(25, 14), NumeroLinhaAtual());
}

QString CargaImportacao::LerTextoMultilinha(QChar tipo, int colunaTexto, ModoLeituraTexto modo, int chavePlano)
{
    const int clausula =
        N(14, 6, QStringLiteral("Número sequencial da cláusula / ou sequencial da linha com valor inválido."));
    const int total = m_linhas.recordCount();
    // The pieces are joined in a buffer kept from text to text and the text
    // is copied out once, at its size: growing each text piece by piece cost
    // an allocation a piece, and a staged text lives until the import ends.
    m_texto.resize(0);
    bool nulo = true; // no piece at all, or only pieces past the line's end
    QString relatado;
    int ultimaLinha = NumeroLinhaAtual();
    const auto doTexto = [&] {
        const QString &linha = LinhaAtual();
        return linha.size() >= 4 && linha.at(3) == tipo && N(14, 6) == clausula;
    };
    while (!m_linhas.eof() && doTexto()) {
        // Read in place: a text of many lines would otherwise copy each piece out first.
        if (const QStringView peca = QStringView(LinhaAtual()).mid(colunaTexto - 1, 100).trimmed(); !peca.isEmpty()) {
            m_texto += peca;
            nulo = false;
        } else {
            const QString vazia = Colunas(colunaTexto, 100).trimmed();
            if (modo != ModoLeituraTexto::Gravacao) {
                const QString tipoLinha = Colunas(3, 2).trimmed();
                const bool semCondicao =
                    modo == ModoLeituraTexto::LeituraFase2 || Colunas(20, 1).trimmed() != QLatin1String("0");
                if (semCondicao && relatado != tipoLinha) {
                    m_erros.append(DescricaoPlanoAtual() + QLatin1Char(' ') + RotuloTexto(tipoLinha)
                                   + QStringLiteral(" possui uma ou mais linhas vazias."));
                    relatado = tipoLinha;
                }
            }
            nulo = nulo && vazia.isNull();
        }
        AnotarPlanoNaLinha(chavePlano);
        ultimaLinha = NumeroLinhaAtual();
        m_linhas.next();
        if (MostrarProgresso)
            MostrarProgresso(total, Importando);
    }
    m_linhas.setRecNo(ultimaLinha);
    if (nulo)
        return QString();
    if (m_texto.isEmpty())
        return QStringLiteral("");
    if (modo == ModoLeituraTexto::Gravacao)
        return QString(m_texto.constData(), m_texto.size());
    QString &inicial = m_iniciais[m_texto.front().unicode()];
    if (inicial.isNull())
        inicial = QString(m_texto.front());
    return inicial;
}

// The stored plans are read at the first call and kept for the rest of the load, since
// CarregarDados drops them at its start. They are moved into the member after Ler has succeeded,
// so a failed reading is not taken for a list without plans.
int CargaImportacao::IdPlanoGravado(const QString &codigo)
{
    if (!m_planosGravados) {
        PlanosPorCodigo planos;
        planos.Ler(m_conexao);
        m_planosGravados = std::move(planos);
    }
    return m_planosGravados->Id(codigo);
}

void CargaImportacao::AnotarPlanoNaLinha(int chavePlano)
{
    m_linhas.setIdPlanoAntigo(chavePlano);
}

QString CargaImportacao::DescricaoPlanoAtual() const
{
    const ClientDataSet &planos = m_dm.cdsCriticaPlanoAntigo;
    // An empty table that is merely browsed has no row to describe. In another state a row is
    // being filled, and its fields can be read before it is posted. The usual result looks like
    // "Plano da linha 12: ABC".
    if (planos.isEmpty() && planos.state() == DataSetState::Browse)
        return QStringLiteral("Plano da linha : ");
    return QStringLiteral("Plano da linha ") + planos.fieldByName(QStringLiteral("Linha")).asString()
           + QStringLiteral(": ") + planos.fieldByName(QStringLiteral("cd_plano_oper")).asString();
}

const QString &CargaImportacao::LinhaAtual() const
{
    return m_linhas.linha();
}

int CargaImportacao::NumeroLinhaAtual() const
{
    return m_linhas.recNo();
}

// Columns count from 1, as in the messages and calls throughout, and mid() counts from 0. A line
// that ends early gives a shorter text, or a null one, without failing.
QString CargaImportacao::Colunas(int coluna, int largura) const
{
    return LinhaAtual().mid(coluna - 1, largura);
}

// For columns whose values recur from plan to plan, such as dates and S/N flags. Qt strings share
// their data when copied, so returning the one kept in the set lets equal values use a single
// buffer for as long as the tables hold them.
QString CargaImportacao::ColunaRepetida(int coluna, int largura)
{
    const QString valor = Colunas(coluna, largura);
    if (const auto guardado = m_valoresRepetidos.constFind(valor); guardado != m_valoresRepetidos.cend())
        return *guardado;
    m_valoresRepetidos.insert(valor);
    return valor;
}

int CargaImportacao::N(int coluna, int largura, const QString &mensagem) const
{
    try {
        return ParteInteira(LinhaAtual(), coluna - 1, largura);
    } catch (const ErroConversao &erro) {
        // With a message of its own, the failure is also recorded as the last error. Without one,
        // the converter's text is used and the last error stays as it was. Falhar does not return,
        // which is why nothing follows it.
        Falhar(mensagem.isEmpty() ? erro.mensagem() : mensagem, !mensagem.isEmpty());
    }
}

void CargaImportacao::Falhar(const QString &mensagem, bool mensagemPropria) const
{
    if (mensagemPropria)
        DefinirUltimaMensagemErro(mensagem);
    // The line number is that of the cursor at this moment, so inside a clause text it names the
    // piece being read, not the clause's first line. The recorded last error above goes without
    // it.
    throw MessageError(QStringLiteral("%1, na linha %2 do arquivo").arg(mensagem).arg(NumeroLinhaAtual()));
}
