#pragma once

// Quarter-circle profile in 101 steps: entry i = sqrt(1 - (i / 100)^2).
// Built once on first use and kept for the whole process; the stroke
// renderer shapes round caps from it.
class RoundZ
{
public:
    static constexpr int Size = 101;

    static const RoundZ& instance();

    double operator[](int i) const { return _values[i]; }
    const double* values() const { return _values; }

private:
    RoundZ();

    static RoundZ* _instance;
    double _values[Size];
};
