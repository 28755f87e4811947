// The fixed table of one hundred numbers in [-1, 1] that supplies every variation of a tree.
#ifndef TOLVO_ZUFALLSZAHL_H
#define TOLVO_ZUFALLSZAHL_H

extern const float Zufallszahl[100];

// The table entry for a non-negative key.
inline float Z(long long key) { return Zufallszahl[key % 100]; }

#endif
