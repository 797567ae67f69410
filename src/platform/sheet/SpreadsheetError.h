#pragma once

#include <QString>
#include <stdexcept>

// A spreadsheet that could not be written, with the message for the user.
class SpreadsheetError : public std::runtime_error
{
public:
    explicit SpreadsheetError(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message)
    {
    }
    const QString &message() const { return m_message; }

private:
    QString m_message;
};
