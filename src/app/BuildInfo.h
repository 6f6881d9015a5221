#pragma once

#include <QString>

// The one version and build stamp of the program, as the build made it, and
// the system it runs on; for the usage text, the title, the about box and the
// crash report.
class BuildInfo
{
public:
    // "2.0.2"
    static QString version();
    // The commit the build was made from, abbreviated, or "unknown" outside a
    // git checkout.
    static QString commit();
    // Its date, "2026-12-13", or "unknown".
    static QString commitDate();
    // "2.0.2 (0123456789ab, 2026-12-13)"
    static QString stamp();
    // The kind of system the build was made for: "Linux", "Mac" or "Windows".
    static QString buildPlatform();
    // The running system and processor, e.g. "Debian GNU/Linux 12 (bookworm), x86_64".
    static QString platform();
};
