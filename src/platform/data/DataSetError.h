#pragma once

#include <QString>
#include <stdexcept>

// A misuse of a dataset or a value its field cannot take, with the message
// the platform reports (field names, values).
class DataSetError : public std::runtime_error
{
public:
    explicit DataSetError(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message)
    {
    }
    const QString &message() const { return m_message; }

private:
    QString m_message;
};
