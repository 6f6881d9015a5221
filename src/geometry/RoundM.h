#pragma once

// Profile of a round stroke end in 9 steps: entry i = sqrt(1 - (i (16 - i) / 64)^2).
// Built once on first use and kept for the whole process; the stroke
// renderer shapes round caps from it.
class RoundM
{
public:
    static constexpr int Size = 9;

    static const RoundM& instance();

    double operator[](int i) const { return _values[i]; }
    const double* values() const { return _values; }

private:
    RoundM();

    static RoundM* _instance;
    double _values[Size];
};
