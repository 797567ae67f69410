/*
 * Supplies a fixed set of plans with their clauses, age bands, coverage exclusions and care
 * establishments, as INSERT statements for the caller to run one by one. The rows are tied
 * together by ids written out in the text, so the list expects those ids to be free in the tables
 * it fills. Parent rows come first: no statement refers to a plan, an exclusion or an
 * establishment that an earlier one has not inserted.
 */
#include "PlanosExemplo.h"

// Ids and commercial names sort differently: by id the plans run Zeta, Alfa, Meio, by name Alfa,
// Meio, Zeta (ids 2, 3, 1), so a test can tell which order was used.
QStringList SqlPlanosExemplo()
{
    // Edge values sit among the rows: plan 2 has NULL dates and clause texts, plan 3 a NULL
    // reimbursement flag, and the exclusions hold one text padded with blanks and one of blanks
    // only. Exclusion 1 and its care type both carry item 28, so the two literals must change
    // together.
    return {
        QStringLiteral(
            "INSERT INTO TB_PLANO_ANTIGO (id_plano_antigo, nr_reg_oper, cd_plano_oper, nm_comercial_plano, id_tipo_segm, "
            "id_tipo_abran, id_tipo_contr, id_tipo_moda_financ, dt_inic_comerc, dt_fim_comerc, id_tipo_clau_reaj, "
            "de_clau_reaj, id_tipo_clau_reci, de_clau_reci, id_tipo_clau_faix_etaria, de_clau_faix_etaria, "
            "lg_plano_reembolso, lg_novo, lg_fm_coparticipacao, lg_fm_franquia) VALUES "
            "(1, '123456', 'P001', 'Zeta Completo', 2, 1, 1, 1, '199705', '199812', 1, 'Reajuste anual pelo IGP-M', 2, "
            "'Rescisão após 60 dias de atraso', 1, 'Reajuste por mudança de faixa', 'N', 'S', 'S', 'N'), "
            "(2, '123456', 'P002', 'Alfa Simples', 1, 3, 2, 2, NULL, NULL, 0, NULL, 0, NULL, 0, NULL, 'S', 'S', 'N', 'S'), "
            "(3, '123456', 'P003', 'Meio Assistencial', 1, 3, 2, 2, '199001', '199812', 0, NULL, 0, NULL, 0, NULL, NULL, "
            "'S', 'S', 'S')"),
        QStringLiteral("INSERT INTO TB_CLAUSULA_IMPAC_FINANC (id_plano_antigo, de_clau_financ, id_tipo_clau_impa_financ) "
                       "VALUES (1, 'Carência de 180 dias para internações', 1), (1, 'Franquia de 30 reais por consulta', 5)"),
        QStringLiteral("INSERT INTO TB_FAIXA_ETARIA (id_plano_antigo, nr_idade_inicial, nr_idade_final, pc_reajuste) "
                       "VALUES (1, 18, 29, 12.5), (1, 0, 17, 0), (1, 30, 99, 45.75)"),
        QStringLiteral("INSERT INTO TB_CLAUSULA_COBERTURA_ASSISTENCIAL (id_plano_antigo, de_clau_cobe_assi) VALUES "
                       "(1, 'Cobertura de consultas e exames'), (3, 'Cobertura ambulatorial completa')"),
        QStringLiteral("INSERT INTO TB_CLAUSULA_EXCLUSAO (id_plano_antigo, de_clau_exclusao) VALUES "
                       "(1, 'Exclui tratamentos estéticos')"),
        QStringLiteral("INSERT INTO TB_EXCLUSAO_COBERTURA (id_excl_cobertura, id_plano_antigo, id_tipo_excl_cobert, "
                       "id_item_excl_cobert, de_outros_itens_excl_cobert, de_outras_excl_cobert, nr_quant_por_ano) VALUES "
                       "(1, 1, 2, 28, 'Próteses importadas', '  Somente fora da rede  ', 2), "
                       "(2, 1, 1, 1, 'Texto que não se imprime', '   ', NULL)"),
        QStringLiteral("INSERT INTO RL_ATENDIMENTO_EXCL_COBERT (id_excl_cobertura, id_plano_antigo, id_item_excl_cobert, "
                       "id_tipo_atend) VALUES (1, 1, 28, 1)"),
        QStringLiteral("INSERT INTO RL_ESPECIALIDADE_EXCL_COBERT (id_excl_cobertura, id_plano_antigo, id_especialidade) "
                       "VALUES (1, 1, 6101)"),
        QStringLiteral("INSERT INTO RL_DIAGNOSTICO_EXCL_COBERT (id_excl_cobertura, id_plano_antigo, cd_diagnostico) "
                       "VALUES (1, 1, 'A00')"),
        QStringLiteral("INSERT INTO TB_ESTAB_SAUDE (id_estab_saude, cd_cnpj_estab_saude, nm_razao_social_estab_saude, "
                       "lg_novo) VALUES (1, '11222333000181', 'Hospital Central', 'S'), "
                       "(2, '44555666000172', 'Clínica São José', 'S')"),
        QStringLiteral("INSERT INTO RL_PLANO_ESTAB_SAUDE (id_plano_antigo, id_estab_saude) VALUES (1, 1), (1, 2)"),
    };
}
