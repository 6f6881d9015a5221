#pragma once

#include "model/TLrSection.h"
#include "rendering/TStrokesGroup.h"
#include "templates/TPict.h"

class QRectF;
class QTransform;
class vCurve;
class vDocument;
class vGLWidget;

// Where the raster-mask tools (brush and filler) paint: the selected form,
// or a new form in the section of the selection, and the picture whose
// pixels the painting is measured in.
class MaskTarget
{
public:
    // The form that is selected, or that holds the selected template.
    static bool selectedForm(vGLWidget* view, TStrokesGroup& form);

    // Painting into the form itself: its picture and section.
    static void ofForm(const TStrokesGroup& form, TLrSection& section, TPict& picture);

    // Painting into a new form: the section of the selection (of the whole
    // model when nothing is selected) and the document's picture; false
    // without a section.
    static bool forNewForm(vGLWidget* view, TLrSection& section, TPict& picture);

    // From scene coordinates to the picture's pixels, through the placement
    // of the picture and its owners; false without a picture.
    static bool sceneToPicture(const TPict& picture, QTransform& out);

    // The mask object that shows the whole of a new form over `rect` (scene
    // coordinates) in `section`: the rectangle laid in the pixels of the
    // picture the form's mask is measured in, the section's or the page's.
    static vCurve wholeFormMask(const TLrSection& section, const vDocument& document, const QRectF& rect);
};
