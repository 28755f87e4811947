// The shape of the parameter table that the build makes from the description
// (res/description/Otolvo.res) as OtolvoTable.h: what Init writes, and what a build copies
// where.
#ifndef TOLVO_PARAMETERTABLE_H
#define TOLVO_PARAMETERTABLE_H

// Named with a k: the SDK has types called Bool, Real and Vector.
enum class ParameterType { kBool, kLong, kReal, kVector, kString };

// One value Init writes into a new object; a Bool as 0 or 1.
struct InitValue {
    int id;
    ParameterType type;
    double value;
};

// One parameter a build copies: read with the getter of its type and its fallback (a Bool's
// as 0 or 1), or, when fallback_kept, with the value its field holds from the last build as
// the fallback. A Long or a Bool goes into `whole` (a Bool as 0 or 1), a Real, rounded to
// single precision, into `real`.
struct CopiedParameter {
    int id;
    ParameterType type;
    double fallback;
    bool fallback_kept;
    int* whole;
    float* real;
};

#endif
