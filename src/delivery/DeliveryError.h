#pragma once

#include <QString>
#include <exception>
#include <stdexcept>

// A failure of the delivery engines with the message the user is to read;
// it reaches the program's general error display unless a caller handles it.
class DeliveryError : public std::runtime_error
{
public:
    explicit DeliveryError(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message)
    {
    }
    const QString &message() const { return m_message; }

private:
    QString m_message;
};

// The message of any error, in the words it was raised with.
QString errorMessage(const std::exception &error);
