#pragma once

class TDmConexao;

// Brings an older database up to the current layout: creates and fills the
// price-index table, then adds the plan's price-index column with its index
// and foreign key. The presence of the table and of the column are the only
// markers; each test runs on its own. Then indexes the tables of a plan's
// records by plan and the establishments by CNPJ, where they lack it. Last,
// re-sorts text indexes built
// before NOCASE folded accented letters (marked by PRAGMA user_version).
// A failing statement stops the remaining steps and propagates as a DbError
// that names the upgrade.
void AtualizarEsquema(TDmConexao &conexao);
