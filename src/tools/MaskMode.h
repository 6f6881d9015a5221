#pragma once

// What a mask tool does with the area it is given.
enum MaskMode : int {
    MaskAdd = 1,
    MaskCut = 2,
    MaskNewShape = 3,
    MaskRemove = 4,
    // The filler's answer where its modifiers ask for nothing.
    MaskNothing = 6
};
