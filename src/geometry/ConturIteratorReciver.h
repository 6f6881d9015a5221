#pragma once

// Receives the pixels of a traced outline in walking order.
class ConturIteratorReciver
{
public:
    enum Kind { FollowingPoint = 1, FirstPoint = 2, ClosingPoint = 3 };

    virtual ~ConturIteratorReciver() = default;
    virtual void receivePoint(long long x, long long y, int kind) = 0;
};
