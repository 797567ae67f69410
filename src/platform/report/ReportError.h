#pragma once

#include <QString>
#include <stdexcept>

// A report could not be prepared, saved, loaded or exported; the message is
// for the user.
class ReportError : public std::runtime_error
{
public:
    explicit ReportError(const QString &message) : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString &message() const { return m_message; }

private:
    QString m_message;
};
