#pragma once

// While one of these lives on a thread, a template's property setters compare
// a new value with the value the template holds rather than with what its
// getter shows. Undo needs that: a getter shows a neutral stand-in for a
// setting that is switched off, and a held value equal to the stand-in must
// still be written back. Everywhere else setting the shown stand-in stays no
// change.
class StoredPropertyWrite
{
public:
    StoredPropertyWrite();
    ~StoredPropertyWrite();
    StoredPropertyWrite(const StoredPropertyWrite&) = delete;
    StoredPropertyWrite& operator=(const StoredPropertyWrite&) = delete;

    static bool active();
};
