#pragma once

#include <QString>

// Where and as whom the crash report is mailed. Every value is a setting of
// the organisation-wide store; the defaults are the deployment's, given when
// the program is built, so that no account lives anywhere else.
class CrashMailSettings
{
public:
    QString host;
    int port = 465;
    // The account's user name, also the sender's address.
    QString user;
    // Never logged and never shown.
    QString password;
    QString recipient;
    // A file of PEM certificates the server must be signed by; empty for the
    // system's certificate authorities.
    QString caCertificates;

    static CrashMailSettings load();
};
