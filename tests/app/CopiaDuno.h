#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

// Another copy of the program on the same database, in a process of its own
// (tests/helpers/copia-duno), driven through its windows by commands; see
// that program for the commands and the answers.
class CopiaDuno
{
public:
    // Starts the copy on the program folder and waits until it is up.
    explicit CopiaDuno(const QString &pastaPrograma);
    // Ends the copy as a closed program ends.
    ~CopiaDuno();
    CopiaDuno(const CopiaDuno &) = delete;
    CopiaDuno &operator=(const CopiaDuno &) = delete;

    qint64 pid() const { return m_processo.processId(); }

    // Runs one command (its parts joined by tabs) and gives its answer's
    // lines, "pronto" left out. A failed or silent command fails the test.
    QStringList operator()(const QStringList &comando);

    // Sends commands without waiting, so that two copies work at once;
    // aguardar then reads the answers of that many commands.
    void enviar(const QList<QStringList> &comandos);
    QStringList aguardar(int comandos);

    // The messages of an answer ("tipo\ttexto") and the window it left in
    // front ("-" for none).
    static QStringList mensagens(const QStringList &resposta);
    static QString janela(const QStringList &resposta);

private:
    QProcess m_processo;
    QByteArray m_lido;
};

// The locks a process holds on a file, as /proc/locks lists them.
QStringList TravasNoArquivo(qint64 pid, const QString &arquivo);
