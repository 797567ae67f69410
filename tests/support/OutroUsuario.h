#pragma once

#include <QString>
#include <functional>
#include <sys/types.h>

// File ownership and permissions as another user meets them. The suite runs
// as root in CI, and root reads and writes any file whatever its mode: the
// cases where a user lacks a permission run in a child process that has
// dropped to an ordinary user.

// An ordinary user ("nobody") and a user and a group that own nothing here.
constexpr uid_t kUsuarioComum = 65534;
constexpr gid_t kGrupoComum = 65534;
constexpr uid_t kUsuarioAlheio = 12345;
constexpr gid_t kGrupoAlheio = 23456;

bool rodandoComoRoot();

// Runs `trabalho` as an ordinary user and gives its result (0 to 125), or
// -1 when it could not run. As root it runs in a child process switched to
// kUsuarioComum; as anyone else it runs here, as an ordinary user already.
int comoUsuarioComum(const std::function<int()> &trabalho);

// Lets every user into the folder and read and write the file (0777, 0666).
void abrirParaTodos(const QString &pasta, const QString &arquivo = QString());
