#pragma once

// Test programs run side by side on one X server, and the system clipboard
// is that server's: a test that copies and pastes holds this lock, so that
// no other test program takes the clipboard over in between.

#include <QDir>
#include <QLockFile>

#include <memory>

namespace testsupport {

class ClipboardLock
{
public:
    ClipboardLock() : _file(QDir::temp().filePath(QStringLiteral("quillion-test-clipboard.lock")))
    {
        // A lock left by a test program that died is taken over.
        _file.setStaleLockTime(0);
        _locked = _file.tryLock(10 * 60 * 1000);
    }
    bool locked() const { return _locked; }

private:
    QLockFile _file;
    bool _locked = false;
};

} // namespace testsupport
