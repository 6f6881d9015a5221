#pragma once

// How a source picture is prepared before templates follow it.
struct ProcessInfo
{
    // 0 none, 1 red, 2 green, any other value blue.
    int channel = 0;
    // Blur radius in pixels, 0 for none.
    int blur = 0;
};
