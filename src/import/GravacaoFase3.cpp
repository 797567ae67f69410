// Writing phase 3: the operator-entered establishments are replaced by the
// file's, stored ones of the same CNPJ are updated, and every plan the file
// links has its stored links replaced by the file's.

#include "CriticaImportacao.h"
#include "GravacaoImportacao.h"
#include "UDmConexao.h"
#include "UdmEstabSaude.h"
#include "UdmImportacao.h"
#include "data/ClientDataSet.h"
#include "data/Field.h"

#include <QDate>

namespace {

// Passed to PercorrerLinhas: after this many lines ProcessarEventos runs once and the count starts
// again from zero.
constexpr int LinhasPorEventos = 500;
constexpr int TamanhoMaximoLote = 1000;

// A date of the file (DDMMAAAA, or already with "/") as the database keeps
// it, null when it is blank or no calendar day.
QVariant DataDoArquivo(const QString &campo)
{
    const QString texto = campo.trimmed();
    // Text without a slash is cut by position: "25122003" becomes "25/12/2003". A blank gives
    // "//", which does not parse, so it ends up as null like "31022003" does.
    const QString comBarras = texto.contains(QLatin1Char('/'))
        ? texto
        : texto.mid(0, 2) + QLatin1Char('/') + texto.mid(2, 2) + QLatin1Char('/') + texto.mid(4, 4);
    const QDate data = QDate::fromString(comBarras, QStringLiteral("dd/MM/yyyy"));
    return data.isValid() ? QVariant(data.toString(Qt::ISODate)) : QVariant();
}

// The comparison is exact and case-sensitive: "S" passes when a is "S", while "s", a blank or
// another letter is stored as null.
QVariant SeUmDe(const QString &valor, const QString &a, const QString &b)
{
    return valor == a || valor == b ? QVariant(valor) : QVariant();
}

} // namespace

// The removal of the operator's establishments runs before the first savepoint, so an error there
// leaves through the catch and is thrown on. Errors while writing lines or finishing are turned
// into messages by PercorrerLinhas and ConcluirFase, and show here as false.
bool GravacaoImportacao::GravarFase3()
{
    const LinhasImportacao &linhas = m_dm.cdsImportacao;
    bool gravou = false;
    try {
        m_conexao.IniciarTransacao();
        // The links of the establishments about to go go with them: the link
        // table has no foreign key to do it.
        SqlQuery &q = m_conexao.qryGeneric;
        q.close();
        q.clearParams();
        q.setSql(QStringLiteral("delete from RL_PLANO_ESTAB_SAUDE where id_estab_saude in "
                                "(select id_estab_saude from TB_ESTAB_SAUDE where lg_novo <> 'N')"));
        q.execSQL();
        // Runs after the links' delete, whose subquery still needs to find these establishments in
        // the table.
        m_dm.qryExcluiEstabSaude.execSQL();
        if (MostrarGravando)
            MostrarGravando(false);
        // Read after the removal, so that the index holds no identifier of an establishment just
        // deleted.
        AbrirIndices();
        const int total = linhas.recordCount();
        // A line adds at most one link and a batch is written when the count goes over this size.
        // A 300-line file gets a size of 300, cannot go over it, and has its links written once at
        // the end.
        m_tamanhoLote = total < TamanhoMaximoLote ? total : TamanhoMaximoLote;
        if (PrepararProgresso)
            PrepararProgresso(true, 0, total);
        LerRejeitados();
        m_planosSemVinculos.clear();
        m_vinculosColetados.clear();
        m_vinculosNoLote = 0;

        // Runs once the line's own savepoint is released, so the batch opens another. With a size
        // of 1000 it is the 1001st link that sets off the writing.
        const auto depoisDaLinha = [this] {
            if (m_vinculosNoLote > m_tamanhoLote) {
                AbrirLinha();
                GravarVinculosColetados();
                FecharLinha();
            }
        };
        // The links of the lines before a failure are still written, unless
        // it was their own writing that failed.
        const auto aoFalhar = [this] {
            // The flag is still set when an insert in GravarVinculosColetados threw. Trying the
            // same links again would fail again, so they are dropped.
            if (m_gravandoVinculos)
                DescartarVisoes();
            else
                GravarVinculosColetados();
        };
        // ConcluirFase is reached when the whole file was written. After a failure PercorrerLinhas
        // has already committed, and the phase must not be marked.
        gravou = PercorrerLinhas([this](int d) { GravarLinhaFase3(d); }, LinhasPorEventos, depoisDaLinha, aoFalhar)
            && ConcluirFase([this] {
                     // The last links and the phase mark share one savepoint: if the links are
                     // refused, the mark is not set, and if the mark fails, those links are undone
                     // too.
                     GravarVinculosColetados();
                     MarcarFase(3);
                 });
    } catch (...) {
        // Cleans up as the normal path does but neither commits nor cancels: the transaction is
        // left for the caller that receives the error.
        m_gravandoVinculos = false;
        m_planosImportados.clear();
        m_estabelecimentos.clear();
        m_vinculosColetados.clear();
        m_regras.estabSaude.cdsEstabSaude.close();
        Encerrar();
        throw;
    }
    // A failed batch leaves the flag true. Without this reset, a failure in a later run would
    // discard its links instead of writing them.
    m_gravandoVinculos = false;
    m_planosImportados.clear();
    m_estabelecimentos.clear();
    m_vinculosColetados.clear();
    m_dm.cdsPlanoImportacao.close();
    m_regras.estabSaude.cdsEstabSaude.close();
    Encerrar();
    return gravou;
}

void GravacaoImportacao::AbrirIndices()
{
    // The stored establishments by CNPJ, kept up to date as the file's are
    // inserted, so that later links find them without reading the table again.
    m_estabelecimentos.clear();
    ClientDataSet &estabelecimentos = m_dm.cdsEstabSaude;
    estabelecimentos.close();
    estabelecimentos.open();
    Field &cnpj = estabelecimentos.fieldByName(QStringLiteral("cd_cnpj_estab_saude"));
    Field &id = estabelecimentos.fieldByName(QStringLiteral("id_estab_saude"));
    // When two stored rows have the same trimmed CNPJ, the later one read replaces the earlier in
    // the index.
    for (estabelecimentos.first(); !estabelecimentos.eof(); estabelecimentos.next())
        m_estabelecimentos.insert(cnpj.asString().trimmed(), id.asInteger());
    estabelecimentos.close();

    m_planosImportados.clear();
    // Forgets the plan of an earlier run, whose identifier could otherwise be reused for a first
    // link line with the same code.
    m_vinculoAnterior = {};
    ClientDataSet &planos = m_dm.cdsPlanoImportacao;
    if (!planos.isActive())
        planos.open();
    Field &codigo = planos.fieldByName(QStringLiteral("cd_plano_oper"));
    Field &plano = planos.fieldByName(QStringLiteral("id_plano_antigo"));
    // Here the first row of a code wins, unlike the establishments above. Trimming and case
    // folding make "Ab1 " and "AB1" the same key, and GravarVinculo must look codes up the same
    // way.
    for (planos.first(); !planos.eof(); planos.next())
        if (const QString chave = codigo.asString().trimmed().toCaseFolded(); !m_planosImportados.contains(chave))
            m_planosImportados.insert(chave, plano.asInteger());
}

// Column 4 gives the line type: 2 is an establishment, 3 a link, and other types write nothing.
void GravacaoImportacao::GravarLinhaFase3(int d)
{
    if (d == 2) {
        if (!RegistroAceito(m_dm.cdsCriticaEstabSaude, NumeroLinha()))
            return;
        // Zero means the CNPJ is not stored yet. A CNPJ that comes twice in the file is inserted
        // by its first line, which adds it to the index, and updated by the second.
        const int id = IdEstabelecimento(Colunas(14, 14));
        if (id != 0)
            AtualizarEstabelecimento(id);
        else
            InserirEstabelecimento();
    } else if (d == 3) {
        GravarVinculo();
    }
}

void GravacaoImportacao::GravarVinculo()
{
    const QString cnpj = Colunas(25, 14).trimmed();
    const QString codigo = Colunas(5, 20).trimmed();
    // Tested before the plan's stored links are touched: a plan whose link lines were all rejected
    // keeps the links it had.
    if (m_vinculosRejeitados.contains(NumeroLinha()))
        return;
    // A plan's links come together: its code is looked up once for them.
    if (codigo != m_vinculoAnterior.codigo) {
        const auto importado = m_planosImportados.constFind(codigo.toCaseFolded());
        // An unknown code is remembered too, as an empty plan, so its following lines return
        // without another lookup.
        m_vinculoAnterior = {codigo, importado == m_planosImportados.cend() ? std::nullopt : std::optional(*importado)};
    }
    if (!m_vinculoAnterior.plano)
        return;
    const int plano = *m_vinculoAnterior.plano;
    const int estabelecimento = IdEstabelecimento(cnpj);
    // The plan's stored links go once, at its first link line that gets here, even if that line's
    // establishment turns out unknown. Deleting again later would also take links of this file
    // already written by an earlier batch.
    if (!m_planosSemVinculos.contains(plano)) {
        m_planosSemVinculos.insert(plano);
        m_dm.qryExcluiRedeHospitalar.setParam(QStringLiteral("id_plano_antigo"), plano);
        m_dm.qryExcluiRedeHospitalar.execSQL();
    }
    // An unknown establishment is reported but is no failure: the line ends normally and the loop
    // goes on.
    if (estabelecimento == 0) {
        m_erros.append(QStringLiteral("linha: ") + QString::number(NumeroLinha()) + QStringLiteral("  CNPJ: ") + cnpj
                       + QStringLiteral(": Vínculo não gravado, estabelecimento de saúde não cadastrado."));
        return;
    }
    // A link the file repeats is stored once.
    const qint64 vinculo = (qint64(plano) << 32) | quint32(estabelecimento);
    // This set is not emptied between batches, so a repeat is caught even when the first link was
    // already written.
    if (m_vinculosColetados.contains(vinculo))
        return;
    m_vinculosAGravar.push_back({plano, estabelecimento});
    m_vinculosColetados.insert(vinculo);
    ++m_vinculosNoLote;
}

// Opens no savepoint itself: it must be called inside one, as its callers in GravarFase3 do, so
// that a refused link undoes the whole batch.
void GravacaoImportacao::GravarVinculosColetados()
{
    if (!m_vinculosAGravar.empty()) {
        if (MostrarGravando)
            MostrarGravando(true);
        // Cleared again only after the last insert. An exception leaves it true, which is how
        // aoFalhar tells a failed batch from a failed line.
        m_gravandoVinculos = true;
        PreparedStatement &insercao =
            Comando(QStringLiteral("INSERT INTO RL_PLANO_ESTAB_SAUDE (id_plano_antigo, id_estab_saude) VALUES (?, ?)"));
        for (const auto &[plano, estabelecimento] : m_vinculosAGravar)
            Executar(insercao, {plano, estabelecimento}, UpdateKind::Insert);
        m_vinculosAGravar.clear();
        m_gravandoVinculos = false;
        if (MostrarGravando)
            MostrarGravando(false);
    }
    m_vinculosNoLote = 0;
}

void GravacaoImportacao::InserirEstabelecimento()
{
    const int id = m_regras.estabSaude.NovoIdEstabelecimento();
    // The contract form and date are taken from the line for this establishment type alone; for
    // others the insert stores null in both.
    const bool contratualizado = N(103, 4) == TdmEstabSaude::VinculoContratualizado;
    SqlQuery &q = m_conexao.qryGeneric;
    q.close();
    q.clearParams();
    q.setSql(QStringLiteral("Insert into TB_ESTAB_SAUDE(id_estab_saude,cd_cnpj_estab_saude,"
                            "nm_razao_social_estab_saude,codigomunicipio,lg_novo,cd_cnes,cd_tipo_estab_saude,"
                            "dt_vinculo_oper,cd_tipo_contrato_estab_saude,dt_contrato_oper) values (:ID,:CNPJ,:NOME,"
                            ":MUNICIPIO,:NOVO,:CNES,:TIPO,:VINCULO,:FORMA,:CONTRATO)"));
    q.setParam(QStringLiteral("ID"), id);
    q.setParam(QStringLiteral("CNPJ"), Colunas(14, 14));
    q.setParam(QStringLiteral("NOME"), Colunas(28, 60).trimmed());
    q.setParam(QStringLiteral("MUNICIPIO"), N(88, 7));
    q.setParam(QStringLiteral("NOVO"), SeUmDe(Colunas(95, 1), QStringLiteral("S"), QStringLiteral("N")));
    q.setParam(QStringLiteral("CNES"), Colunas(96, 7).trimmed());
    q.setParam(QStringLiteral("TIPO"), N(103, 4));
    q.setParam(QStringLiteral("VINCULO"), DataDoArquivo(Colunas(107, 8)));
    q.setParam(QStringLiteral("FORMA"), contratualizado
                                            ? SeUmDe(Colunas(115, 1).trimmed(), QStringLiteral("D"), QStringLiteral("I"))
                                            : QVariant());
    q.setParam(QStringLiteral("CONTRATO"), contratualizado ? DataDoArquivo(Colunas(116, 8)) : QVariant());
    q.execSQL();
    // Indexed under the trimmed CNPJ once the insert has succeeded, so that link lines further
    // down find the new establishment.
    m_estabelecimentos.insert(Colunas(14, 14).trimmed(), id);
}

// The contract columns enter the statement only for the contracted type. For other types the
// stored form and date stay as they are, where an insert would write null.
void GravacaoImportacao::AtualizarEstabelecimento(int id)
{
    const bool contratualizado = N(103, 4) == TdmEstabSaude::VinculoContratualizado;
    SqlQuery &q = m_conexao.qryGeneric;
    q.close();
    q.clearParams();
    q.setSql(QStringLiteral("Update TB_ESTAB_SAUDE set cd_cnpj_estab_saude = :CNPJ,nm_razao_social_estab_saude = :NOME,"
                            "codigomunicipio = :MUNICIPIO,cd_cnes = :CNES,cd_tipo_estab_saude = :TIPO,"
                            "lg_novo = :NOVO,dt_vinculo_oper = :VINCULO")
             + (contratualizado ? QStringLiteral(",cd_tipo_contrato_estab_saude = :FORMA,dt_contrato_oper = :CONTRATO")
                                : QString())
             + QStringLiteral(" where id_estab_saude = :ID"));
    q.setParam(QStringLiteral("CNPJ"), Colunas(14, 14));
    q.setParam(QStringLiteral("NOME"), Colunas(28, 60).trimmed());
    q.setParam(QStringLiteral("MUNICIPIO"), N(88, 7));
    q.setParam(QStringLiteral("CNES"), Colunas(96, 7).trimmed());
    q.setParam(QStringLiteral("TIPO"), N(103, 4));
    q.setParam(QStringLiteral("NOVO"), SeUmDe(Colunas(95, 1), QStringLiteral("S"), QStringLiteral("N")));
    q.setParam(QStringLiteral("VINCULO"), DataDoArquivo(Colunas(107, 8)));
    // The same condition that put these two parameters in the SQL text; the two must stay in step.
    if (contratualizado) {
        q.setParam(QStringLiteral("FORMA"), SeUmDe(Colunas(115, 1).trimmed(), QStringLiteral("D"), QStringLiteral("I")));
        q.setParam(QStringLiteral("CONTRATO"), DataDoArquivo(Colunas(116, 8)));
    }
    q.setParam(QStringLiteral("ID"), id);
    q.execSQL();
}

// Zero stands for "not stored". The trimming matches the one used for the keys in AbrirIndices and
// InserirEstabelecimento.
int GravacaoImportacao::IdEstabelecimento(const QString &cnpj)
{
    return m_estabelecimentos.value(cnpj.trimmed(), 0);
}
