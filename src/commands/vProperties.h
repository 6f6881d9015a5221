#pragma once

#include <QString>

// The user-visible captions of the numeric property ids: the eight property
// groups (one page of the property panel each), their settings and the
// template parameters.
class vProperties
{
public:
    // The caption of the group the id belongs to, untranslated; an id that
    // belongs to no group slot gets its own caption.
    static QString compositeCaption(unsigned int id);
    // The caption of the id itself, translated; empty (never null) for an id
    // that has none.
    static QString caption(unsigned int id);
};
