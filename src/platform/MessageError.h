#pragma once

#include <QString>
#include <stdexcept>

// A failure that carries its message as a QString: the platform's own words,
// or the sentence the user is to read. The program's error kinds derive from
// it, so that one handler can show any of them.
class MessageError : public std::runtime_error
{
public:
    explicit MessageError(const QString &message) : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString &message() const { return m_message; }

private:
    QString m_message;
};

// The message of any exception, in the words it was raised with.
inline QString errorMessage(const std::exception &error)
{
    if (const auto *failure = dynamic_cast<const MessageError *>(&error))
        return failure->message();
    return QString::fromUtf8(error.what());
}
