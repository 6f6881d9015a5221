#pragma once

#include "project/vProjectReader.h"

class ObjStreamReader;

// Reads a project of the old object-stream format (".str", ".qlp") and
// converts it into one layer section.
class vQLPProjectReader : public vProjectReader
{
    Q_OBJECT

public:
    vQLPProjectReader(const QString& fileName, QObject* parent);
    ~vQLPProjectReader() override;

    // True when the read replaces the open document.
    bool _install = false;

    // Reads and converts on the calling thread without signals; 0 on
    // success, otherwise the reading error code.
    int readFrom(ObjStreamReader& reader);

protected:
    void run() override;
};
