#include "BancoTeste.h"

#include "ConsultaBanco.h"
#include "db/Connection.h"

#include <QFile>
#include <stdexcept>

BancoTeste::BancoTeste(const TempDir &dir) : m_arquivo(dir.file(QStringLiteral("duno.mdb")))
{
    if (ServidorTeste::ativo()) {
        m_servidor = std::make_unique<BancoServidor>();
        return;
    }
    if (!QFile::copy(deliveredDatabasePath(), m_arquivo))
        throw std::runtime_error("cannot copy the delivered database");
}

ServerAddress BancoTeste::endereco() const
{
    return m_servidor ? m_servidor->endereco() : ServerAddress();
}

QString BancoTeste::descricao() const
{
    return m_servidor ? m_servidor->endereco().displayName() : m_arquivo;
}

void BancoTeste::configurar(Connection &conexao) const
{
    if (m_servidor)
        conexao.setServer(m_servidor->endereco());
    else
        conexao.setDatabasePath(m_arquivo);
}

QStringList BancoTeste::consultar(const QString &sql) const
{
    return m_servidor ? ServidorTeste::consultar(m_servidor->nome(), sql) : ConsultarBanco(m_arquivo, sql);
}
