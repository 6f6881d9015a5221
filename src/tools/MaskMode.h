#pragma once

// What a mask tool does with the area it is given.
enum MaskMode : int {
    MaskAdd = 1,
    MaskCut = 2,
    MaskNewShape = 3,
    MaskRemove = 4,
    MaskLine = 5,
    // The filler's answer where its modifiers ask for nothing.
    MaskNothing = 6,
    // The brush's new form whose grid follows the stroke (the same number).
    MaskCurveForm = 6,
    MaskWrinkle = 10
};
