#pragma once

// How a stroke ends, as the template fields `curve_cup_front`,
// `curve_cup_back`, `dashes_cup` and `thick_cup` store it.

enum CurveCup : int { CurveCupNone = 0, CurveCupRound = 1, CurveCupSharp = 2 };

// The ends inside a stroke cut into several visible pieces.
enum DashesCup : int { DashesCupFlat = 0, DashesCupRounded = 1 };

enum ThickCup : int { ThickCupNone = 0 };
