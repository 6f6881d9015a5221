/*
 * Fills the crash mail settings from the quillion_config store; a key the store lacks takes the
 * default compiled in through the macros below.
 */
#include "app/CrashMailSettings.h"

#include <QSettings>

#ifndef QUILLION_CRASH_MAIL_HOST
// Each of these macros must expand to a quoted literal, because QStringLiteral joins a prefix to
// it at compile time.
#define QUILLION_CRASH_MAIL_HOST ""
#endif
#ifndef QUILLION_CRASH_MAIL_USER
#define QUILLION_CRASH_MAIL_USER ""
#endif
#ifndef QUILLION_CRASH_MAIL_PASSWORD
#define QUILLION_CRASH_MAIL_PASSWORD ""
#endif
#ifndef QUILLION_CRASH_MAIL_RECIPIENT
#define QUILLION_CRASH_MAIL_RECIPIENT ""
#endif

CrashMailSettings CrashMailSettings::load()
{
    const QSettings store(QStringLiteral("quillion_config"));
    CrashMailSettings s;
    s.host = store.value(QStringLiteral("crashMailHost"), QStringLiteral(QUILLION_CRASH_MAIL_HOST)).toString();
    bool ok = false;
    const int port = store.value(QStringLiteral("crashMailPort"), 465).toInt(&ok);
    // Text that is no number clears ok, and it or a port outside 1 to 65535 gives 465: 70000
    // becomes 465, 2525 stays.
    s.port = ok && port > 0 && port < 65536 ? port : 465;
    s.user = store.value(QStringLiteral("crashMailUser"), QStringLiteral(QUILLION_CRASH_MAIL_USER)).toString();
    s.password =
        store.value(QStringLiteral("crashMailPassword"), QStringLiteral(QUILLION_CRASH_MAIL_PASSWORD)).toString();
    s.recipient =
        store.value(QStringLiteral("crashMailRecipient"), QStringLiteral(QUILLION_CRASH_MAIL_RECIPIENT)).toString();
    s.caCertificates = store.value(QStringLiteral("crashMailCaCertificates"), QString()).toString();
    return s;
}
