#pragma once

#include "db/ServerAddress.h"

#include <QStringList>

// A write the database refuses, as the engine would refuse one (another copy
// in the way, a full disk), for the tests of what a failing write leaves: a
// trigger named nome on momento ("before insert on T") that fails with
// mensagem where condicao holds (on NEW or OLD).
struct Recusa
{
    const char *nome;
    const char *momento;
    const char *condicao = "1 = 1";
    const char *mensagem = "falha provocada";
};

// The statements that make it on the engine.
QStringList ComandosRecusa(Engine motor, const Recusa &recusa);
