/*
 * Turns an exception into text for the user; errors that are neither DeliveryError nor DbError
 * show their what() text.
 */
#include "DeliveryError.h"

#include "db/DbError.h"

QString errorMessage(const std::exception &error)
{
    if (const auto *delivery = dynamic_cast<const DeliveryError *>(&error))
        return delivery->message();
    if (const auto *db = dynamic_cast<const DbError *>(&error))
        return db->message();
    return QString::fromUtf8(error.what());
}
