-- Export definitions: what goes into the submission file, entity by entity.
-- Built into exptdefs.dat (enciphered) by tools/duno-exptdefs at build time.
-- Each SELECT runs on the program's database with the phase (1, 2 or 3) as
-- its one parameter, so that a file of phase F carries phases 1 to F:
-- phase 1 the plans and their economic-financial clauses and age bands,
-- phase 2 the assistance clauses and coverage exclusions with their parts,
-- phase 3 the health establishments and the plans' network links.
-- Every entity carries the identifiers the receiver joins on: plans by
-- id_plano_antigo, exclusions by (id_excl_cobertura, id_plano_antigo),
-- establishments by id_estab_saude; the links also carry the plan code and
-- the establishment's CNPJ.
-- Statements are separated by a semicolon at the end of a line.

CREATE TABLE ENTIDADE_EXPORTAVEL (
  ORDEM     INTEGER NOT NULL PRIMARY KEY,
  TABLENAME VARCHAR(60) NOT NULL,
  ACAO      VARCHAR(20) NOT NULL,
  [SELECT]  TEXT NOT NULL
);

CREATE TABLE CONTROLE_VERSAO (
  NUMERO_VERSAO VARCHAR(10) NOT NULL
);

INSERT INTO CONTROLE_VERSAO (NUMERO_VERSAO) VALUES ('001');

INSERT INTO ENTIDADE_EXPORTAVEL (ORDEM, TABLENAME, ACAO, [SELECT]) VALUES (1, 'Plano_Antigo', 'INCLUSAO',
'SELECT id_plano_antigo, nr_reg_oper, cd_plano_oper, nm_comercial_plano, id_tipo_segm, id_tipo_abran,
 id_tipo_contr, id_tipo_moda_financ, dt_inic_comerc, dt_fim_comerc, nr_beneficiarios, nr_idade_media_benef,
 id_tipo_clau_reaj, id_indice_reajuste, de_clau_reaj, id_tipo_clau_reci, de_clau_reci,
 id_tipo_clau_faix_etaria, de_clau_faix_etaria, lg_plano_reembolso, lg_fm_coparticipacao, lg_fm_franquia
FROM TB_PLANO_ANTIGO
WHERE ? >= 1
ORDER BY id_plano_antigo');

INSERT INTO ENTIDADE_EXPORTAVEL (ORDEM, TABLENAME, ACAO, [SELECT]) VALUES (2, 'Faixa_Etaria', 'INCLUSAO',
'SELECT id_faix_etaria, id_plano_antigo, nr_idade_inicial, nr_idade_final, pc_reajuste
FROM TB_FAIXA_ETARIA
WHERE ? >= 1
ORDER BY id_plano_antigo, nr_idade_inicial, id_faix_etaria');

INSERT INTO ENTIDADE_EXPORTAVEL (ORDEM, TABLENAME, ACAO, [SELECT]) VALUES (3, 'Clausula_Impac_Financ', 'INCLUSAO',
'SELECT id_clau_impa_financ, id_plano_antigo, id_tipo_clau_impa_financ, de_clau_financ
FROM TB_CLAUSULA_IMPAC_FINANC
WHERE ? >= 1
ORDER BY id_plano_antigo, id_clau_impa_financ');

INSERT INTO ENTIDADE_EXPORTAVEL (ORDEM, TABLENAME, ACAO, [SELECT]) VALUES (4, 'Clausula_Cobertura_Assistencial', 'INCLUSAO',
'SELECT id_clau_cobe_assi, id_plano_antigo, de_clau_cobe_assi
FROM TB_CLAUSULA_COBERTURA_ASSISTENCIAL
WHERE ? >= 2
ORDER BY id_plano_antigo, id_clau_cobe_assi');

INSERT INTO ENTIDADE_EXPORTAVEL (ORDEM, TABLENAME, ACAO, [SELECT]) VALUES (5, 'Clausula_Exclusao', 'INCLUSAO',
'SELECT id_clau_exclusao, id_plano_antigo, de_clau_exclusao
FROM TB_CLAUSULA_EXCLUSAO
WHERE ? >= 2
ORDER BY id_plano_antigo, id_clau_exclusao');

INSERT INTO ENTIDADE_EXPORTAVEL (ORDEM, TABLENAME, ACAO, [SELECT]) VALUES (6, 'Exclusao_Cobertura', 'INCLUSAO',
'SELECT id_excl_cobertura, id_plano_antigo, id_tipo_excl_cobert, id_item_excl_cobert,
 de_outros_itens_excl_cobert, nr_quant_por_ano, de_outras_excl_cobert
FROM TB_EXCLUSAO_COBERTURA
WHERE ? >= 2
ORDER BY id_plano_antigo, id_excl_cobertura');

INSERT INTO ENTIDADE_EXPORTAVEL (ORDEM, TABLENAME, ACAO, [SELECT]) VALUES (7, 'Atendimento_Excl_Cobert', 'INCLUSAO',
'SELECT id_excl_cobertura, id_plano_antigo, id_item_excl_cobert, id_tipo_atend
FROM RL_ATENDIMENTO_EXCL_COBERT
WHERE ? >= 2
ORDER BY id_plano_antigo, id_excl_cobertura, id_tipo_atend');

INSERT INTO ENTIDADE_EXPORTAVEL (ORDEM, TABLENAME, ACAO, [SELECT]) VALUES (8, 'Especialidade_Excl_Cobert', 'INCLUSAO',
'SELECT id_excl_cobertura, id_plano_antigo, id_especialidade
FROM RL_ESPECIALIDADE_EXCL_COBERT
WHERE ? >= 2
ORDER BY id_plano_antigo, id_excl_cobertura, id_especialidade');

INSERT INTO ENTIDADE_EXPORTAVEL (ORDEM, TABLENAME, ACAO, [SELECT]) VALUES (9, 'Diagnostico_Excl_Cobert', 'INCLUSAO',
'SELECT id_excl_cobertura, id_plano_antigo, cd_diagnostico
FROM RL_DIAGNOSTICO_EXCL_COBERT
WHERE ? >= 2
ORDER BY id_plano_antigo, id_excl_cobertura, cd_diagnostico');

INSERT INTO ENTIDADE_EXPORTAVEL (ORDEM, TABLENAME, ACAO, [SELECT]) VALUES (10, 'Estab_Saude', 'INCLUSAO',
'SELECT id_estab_saude, cd_cnpj_estab_saude, nm_razao_social_estab_saude, codigomunicipio, cd_cnes,
 cd_tipo_estab_saude, cd_tipo_contrato_estab_saude, dt_vinculo_oper, dt_contrato_oper
FROM TB_ESTAB_SAUDE
WHERE ? >= 3
ORDER BY id_estab_saude');

INSERT INTO ENTIDADE_EXPORTAVEL (ORDEM, TABLENAME, ACAO, [SELECT]) VALUES (11, 'Plano_Estab_Saude', 'INCLUSAO',
'SELECT RL.id_plano_antigo, PA.cd_plano_oper, RL.id_estab_saude, ES.cd_cnpj_estab_saude
FROM RL_PLANO_ESTAB_SAUDE RL
JOIN TB_PLANO_ANTIGO PA ON PA.id_plano_antigo = RL.id_plano_antigo
JOIN TB_ESTAB_SAUDE ES ON ES.id_estab_saude = RL.id_estab_saude
WHERE ? >= 3
ORDER BY RL.id_plano_antigo, RL.id_estab_saude');
