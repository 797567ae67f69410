-- Layout of the delivered database duno.mdb (SQLite).
-- Text columns compare without regard to letter case, accented letters included
-- (the program replaces NOCASE on its connections); dates are ISO text.
-- Statements are separated by a semicolon at the end of a line.

CREATE TABLE TB_OPERADORA (
  nr_reg_oper          VARCHAR(6) COLLATE NOCASE,
  cd_cnpj_oper         VARCHAR(14) COLLATE NOCASE,
  nm_razao_social_oper VARCHAR(100) COLLATE NOCASE
);

CREATE TABLE TA_INDICE_REAJUSTE (
  ID_INDICE_REAJUSTE INTEGER,
  DE_INDICE_REAJUSTE VARCHAR(20) COLLATE NOCASE,
  CONSTRAINT INDICE PRIMARY KEY (ID_INDICE_REAJUSTE)
);

CREATE TABLE TB_PLANO_ANTIGO (
  id_plano_antigo          INT NOT NULL PRIMARY KEY,
  nr_reg_oper              VARCHAR(6) COLLATE NOCASE,
  cd_plano_oper            VARCHAR(20) COLLATE NOCASE,
  nm_comercial_plano       VARCHAR(60) COLLATE NOCASE,
  id_tipo_segm             SMALLINT,
  id_tipo_abran            SMALLINT,
  id_tipo_contr            SMALLINT,
  id_tipo_moda_financ      SMALLINT,
  dt_inic_comerc           VARCHAR(6) COLLATE NOCASE,
  dt_fim_comerc            VARCHAR(6) COLLATE NOCASE,
  nr_beneficiarios         INT,
  nr_idade_media_benef     DOUBLE,
  id_tipo_clau_reaj        SMALLINT,
  de_clau_reaj             TEXT COLLATE NOCASE,
  id_tipo_clau_reci        SMALLINT,
  de_clau_reci             TEXT COLLATE NOCASE,
  id_tipo_clau_faix_etaria SMALLINT,
  de_clau_faix_etaria      TEXT COLLATE NOCASE,
  lg_plano_reembolso       VARCHAR(1) COLLATE NOCASE,
  lg_novo                  VARCHAR(1) COLLATE NOCASE,
  lg_fm_coparticipacao     VARCHAR(1) COLLATE NOCASE,
  lg_fm_franquia           VARCHAR(1) COLLATE NOCASE,
  id_indice_reajuste       INTEGER NULL
    CONSTRAINT FK_Plano_INDICE REFERENCES TA_INDICE_REAJUSTE (ID_INDICE_REAJUSTE)
);

CREATE INDEX id_indice_reajuste ON TB_PLANO_ANTIGO (id_indice_reajuste);

CREATE TABLE TB_FAIXA_ETARIA (
  id_faix_etaria   INTEGER PRIMARY KEY AUTOINCREMENT,
  id_plano_antigo  INT,
  nr_idade_inicial SMALLINT,
  nr_idade_final   SMALLINT,
  pc_reajuste      DOUBLE
);

CREATE TABLE TB_CLAUSULA_IMPAC_FINANC (
  id_clau_impa_financ      INTEGER PRIMARY KEY AUTOINCREMENT,
  id_plano_antigo          INT,
  de_clau_financ           TEXT COLLATE NOCASE,
  id_tipo_clau_impa_financ SMALLINT
);

CREATE TABLE TB_CLAUSULA_COBERTURA_ASSISTENCIAL (
  id_clau_cobe_assi INTEGER PRIMARY KEY AUTOINCREMENT,
  id_plano_antigo   INT,
  de_clau_cobe_assi TEXT COLLATE NOCASE
);

CREATE TABLE TB_CLAUSULA_EXCLUSAO (
  id_clau_exclusao INTEGER PRIMARY KEY AUTOINCREMENT,
  id_plano_antigo  INT,
  de_clau_exclusao TEXT COLLATE NOCASE
);

CREATE TABLE TB_EXCLUSAO_COBERTURA (
  id_excl_cobertura           INT NOT NULL PRIMARY KEY,
  id_plano_antigo             INT,
  id_tipo_excl_cobert         SMALLINT,
  id_item_excl_cobert         SMALLINT,
  de_outros_itens_excl_cobert VARCHAR(80) COLLATE NOCASE,
  de_outras_excl_cobert       TEXT COLLATE NOCASE,
  nr_quant_por_ano            SMALLINT
);

CREATE TABLE RL_ATENDIMENTO_EXCL_COBERT (
  id_excl_cobertura   INT NOT NULL,
  id_plano_antigo     INT NOT NULL,
  id_item_excl_cobert SMALLINT NOT NULL,
  id_tipo_atend       SMALLINT NOT NULL,
  PRIMARY KEY (id_excl_cobertura, id_plano_antigo, id_item_excl_cobert, id_tipo_atend)
);

CREATE TABLE RL_DIAGNOSTICO_EXCL_COBERT (
  id_excl_cobertura INT NOT NULL,
  id_plano_antigo   INT NOT NULL,
  cd_diagnostico    VARCHAR(3) NOT NULL COLLATE NOCASE,
  PRIMARY KEY (id_excl_cobertura, id_plano_antigo, cd_diagnostico)
);

CREATE TABLE RL_ESPECIALIDADE_EXCL_COBERT (
  id_excl_cobertura INT NOT NULL,
  id_plano_antigo   INT NOT NULL,
  id_especialidade  INT NOT NULL,
  PRIMARY KEY (id_excl_cobertura, id_plano_antigo, id_especialidade)
);

CREATE TABLE TB_ESTAB_SAUDE (
  id_estab_saude               INT NOT NULL PRIMARY KEY,
  cd_cnpj_estab_saude          VARCHAR(14) COLLATE NOCASE,
  nm_razao_social_estab_saude  VARCHAR(60) COLLATE NOCASE,
  codigomunicipio              INT,
  lg_novo                      VARCHAR(1) COLLATE NOCASE,
  cd_cnes                      VARCHAR(7) COLLATE NOCASE,
  cd_tipo_estab_saude          INT,
  cd_tipo_contrato_estab_saude VARCHAR(1) COLLATE NOCASE,
  dt_vinculo_oper              DATETIME,
  dt_contrato_oper             DATETIME
);

CREATE TABLE RL_PLANO_ESTAB_SAUDE (
  id_plano_antigo INT NOT NULL,
  id_estab_saude  INT NOT NULL,
  PRIMARY KEY (id_plano_antigo, id_estab_saude)
);

CREATE INDEX RL_PLANO_ESTAB_SAUDE_estab ON RL_PLANO_ESTAB_SAUDE (id_estab_saude);

-- A plan's records are read by plan.
CREATE INDEX TB_FAIXA_ETARIA_plano ON TB_FAIXA_ETARIA (id_plano_antigo);
CREATE INDEX TB_CLAUSULA_IMPAC_FINANC_plano ON TB_CLAUSULA_IMPAC_FINANC (id_plano_antigo);
CREATE INDEX TB_CLAUSULA_COBERTURA_ASSISTENCIAL_plano ON TB_CLAUSULA_COBERTURA_ASSISTENCIAL (id_plano_antigo);
CREATE INDEX TB_CLAUSULA_EXCLUSAO_plano ON TB_CLAUSULA_EXCLUSAO (id_plano_antigo);
CREATE INDEX TB_EXCLUSAO_COBERTURA_plano ON TB_EXCLUSAO_COBERTURA (id_plano_antigo);
CREATE INDEX RL_ATENDIMENTO_EXCL_COBERT_plano ON RL_ATENDIMENTO_EXCL_COBERT (id_plano_antigo);
CREATE INDEX RL_DIAGNOSTICO_EXCL_COBERT_plano ON RL_DIAGNOSTICO_EXCL_COBERT (id_plano_antigo);
CREATE INDEX RL_ESPECIALIDADE_EXCL_COBERT_plano ON RL_ESPECIALIDADE_EXCL_COBERT (id_plano_antigo);

-- Establishments are looked up by CNPJ.
CREATE INDEX TB_ESTAB_SAUDE_cnpj ON TB_ESTAB_SAUDE (cd_cnpj_estab_saude);

CREATE TABLE TB_CONTROLE (
  id_tipo_info      INT NOT NULL PRIMARY KEY,
  lg_info_criticar  VARCHAR(1) COLLATE NOCASE,
  lg_gerar_arq      VARCHAR(1) COLLATE NOCASE,
  lg_transmitir_arq VARCHAR(1) COLLATE NOCASE
);

CREATE TABLE MUNICIPIOSIBGE (
  codigomunicipio INT NOT NULL PRIMARY KEY,
  uf              VARCHAR(2) COLLATE NOCASE,
  nomemunicipio   VARCHAR(40) COLLATE NOCASE
);

CREATE TABLE TA_SEGMENTACAO (
  id_tipo_segm SMALLINT NOT NULL PRIMARY KEY,
  de_tipo_segm VARCHAR(60) COLLATE NOCASE
);

CREATE TABLE TA_ABRANGENCIA (
  id_tipo_abran SMALLINT NOT NULL PRIMARY KEY,
  de_tipo_abran VARCHAR(20) COLLATE NOCASE
);

CREATE TABLE TA_CONTRATACAO (
  id_tipo_contr SMALLINT NOT NULL PRIMARY KEY,
  de_tipo_contr VARCHAR(30) COLLATE NOCASE
);

CREATE TABLE TA_MODALIDADE_FINANCIAMENTO (
  id_tipo_moda_financ SMALLINT NOT NULL PRIMARY KEY,
  de_tipo_moda_financ VARCHAR(15) COLLATE NOCASE
);

CREATE TABLE TA_CLAUSULA_REAJUSTE (
  id_tipo_clau_reaj SMALLINT NOT NULL PRIMARY KEY,
  de_tipo_clau_reaj VARCHAR(40) COLLATE NOCASE
);

CREATE TABLE TA_CLAUSULA_RECISAO (
  id_tipo_clau_reci SMALLINT NOT NULL PRIMARY KEY,
  de_tipo_clau_reci VARCHAR(15) COLLATE NOCASE
);

CREATE TABLE TA_CLAUSULA_FAIXA_ETARIA (
  id_tipo_clau_faix_etaria SMALLINT NOT NULL PRIMARY KEY,
  de_tipo_clau_faix_etaria VARCHAR(80) COLLATE NOCASE
);

CREATE TABLE TA_CLAUSULA_IMPAC_FINANC (
  id_tipo_clau_impa_financ SMALLINT NOT NULL PRIMARY KEY,
  de_tipo_clau_impa_financ VARCHAR(40) COLLATE NOCASE
);

CREATE TABLE TA_EXCLUSAO_COBERTURA (
  id_tipo_excl_cobert SMALLINT NOT NULL PRIMARY KEY,
  de_tipo_excl_cobert VARCHAR(7) COLLATE NOCASE
);

CREATE TABLE TA_ITEM_EXCLUSAO_COBERTURA (
  id_item_excl_cobert SMALLINT NOT NULL PRIMARY KEY,
  de_item_excl_cobert VARCHAR(80) COLLATE NOCASE,
  lg_odontologico     VARCHAR(1) COLLATE NOCASE
);

CREATE TABLE RL_ITEM_EXCL_ATEND (
  id_item_excl_cobert SMALLINT NOT NULL,
  id_tipo_atend       SMALLINT NOT NULL,
  PRIMARY KEY (id_item_excl_cobert, id_tipo_atend)
);

CREATE TABLE TA_ATENDIMENTO (
  id_tipo_atend SMALLINT NOT NULL PRIMARY KEY,
  de_tipo_atend VARCHAR(35) COLLATE NOCASE
);

CREATE TABLE TA_ESPECIALIDADE (
  id_especialidade INT NOT NULL PRIMARY KEY,
  de_especialidade VARCHAR(100) COLLATE NOCASE,
  lg_odontologico  VARCHAR(1) COLLATE NOCASE
);

CREATE TABLE TA_DIAGNOSTICO (
  cd_diagnostico VARCHAR(3) NOT NULL PRIMARY KEY COLLATE NOCASE,
  de_diagnostico VARCHAR(250) COLLATE NOCASE,
  lg_odontologico VARCHAR(1) COLLATE NOCASE
);
