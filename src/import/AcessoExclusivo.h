#pragma once

class TDmConexao;

// The import holds the database alone for as long as its window is open, so
// that no other copy of the program changes data during an import.

// Reopens the program's connection exclusively (10 attempts). When another
// copy holds the database, warns the user, reopens it shared and gives no.
bool VerificarAcessoExclusivo(TDmConexao &conexao);
// Reopens the connection shared, as the other copies expect it.
bool RestaurarAcessoCompartilhado(TDmConexao &conexao);
