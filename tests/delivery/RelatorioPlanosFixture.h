#pragma once

#include "PlanosExemplo.h"
#include "RegistroFixture.h"

#include <QStringList>

// The delivered database with the sample plans and the registry's data
// modules, the plan module as the program's one (dmPlanoAntigo).
class RelatorioPlanosFixture : public RegistroFixture
{
protected:
    void SetUp() override
    {
        RegistroFixture::SetUp();
        for (const QString &sql : SqlPlanosExemplo())
            exec(sql);
        dmPlanoAntigo = plano.get();
    }

    void TearDown() override
    {
        dmPlanoAntigo = nullptr;
        RegistroFixture::TearDown();
    }
};

// The first of the pieces that does not follow the previous ones in the
// text (its blanks and line breaks taken as one blank); empty when all do.
inline QString foraDeOrdem(const QString &texto, const QStringList &trechos)
{
    const QString corrido = texto.simplified();
    qsizetype posicao = 0;
    for (const QString &trecho : trechos) {
        const qsizetype achado = corrido.indexOf(trecho, posicao);
        if (achado < 0)
            return trecho;
        posicao = achado + trecho.size();
    }
    return QString();
}
