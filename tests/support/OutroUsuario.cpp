#include "OutroUsuario.h"

#include <QFile>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

bool rodandoComoRoot()
{
    return ::geteuid() == 0;
}

int comoUsuarioComum(const std::function<int()> &trabalho)
{
    if (!rodandoComoRoot())
        return trabalho();
    const pid_t filho = ::fork();
    if (filho < 0)
        return -1;
    if (filho == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setgid(kGrupoComum) != 0 || ::setuid(kUsuarioComum) != 0)
            ::_exit(126);
        int resultado = 127;
        try {
            resultado = trabalho();
        } catch (...) {
            // An exception that escaped the work leaves the result at 127: could not run.
        }
        // Straight out: the parent's objects are not the child's to tear down.
        ::_exit(resultado);
    }
    int estado = 0;
    if (::waitpid(filho, &estado, 0) != filho || !WIFEXITED(estado))
        return -1;
    const int codigo = WEXITSTATUS(estado);
    return codigo >= 126 ? -1 : codigo;
}

void abrirParaTodos(const QString &pasta, const QString &arquivo)
{
    ::chmod(QFile::encodeName(pasta).constData(), 0777);
    if (!arquivo.isEmpty())
        ::chmod(QFile::encodeName(arquivo).constData(), 0666);
}
