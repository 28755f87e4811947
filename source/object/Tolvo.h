// The tree generator: its state, the build driver and the recursions.
//
// One build: the copy (ParameterCopy.cpp) writes an object's parameters into the records, the
// virtual-object build (VirtualObjects.cpp) puts the leaf shape into Blatt (LeafShape.cpp) and
// calls GenerateTolvo (BuildDriver.cpp), which fills the taper tables, runs the count pass, makes
// the two meshes exactly to size and runs the fill pass: the branch recursion (BranchRecursion.cpp)
// with the leaf step on every segment (LeafStep.cpp), then the root recursion (RootRecursion.cpp).
// The whole state is one process-wide TolvoState, shared by every generator object of the
// process: a second object sees what the first one's build left. Two builds must never overlap.
//
// Glossary of the names that stay as they are:
//   Tolvo, TolvoRoots   the tree's and the roots' records (CTolvo, CTolvoRoots) in the state
//   Blatt               "leaf": the leaf record, the shape every leaf copies and the leaves mesh
//   Blätter             "leaves": the name of the leaves object handed to the host
//   Loose               the loose values, the parameters kept outside both records
//   Zufallszahl, Z      "random number": the fixed table of 100 numbers behind all variation
//   rotiere, rotiere_x  "turn": the frame rotations of CMatrix
//   mult_ruv            composition of two frames, m <- m x n
//   versch              "displacement": a leaf's offset from the axis to the wood's surface
//   ecke                "corner": the corners of one leaf polygon
//   make                one call of a recursion: one segment, then what grows on from it
//   taper               the radius at the bottom of each segment index, as a share of the base
//   S, N, s, n          segments per level, segment indices (levels x S), the segment index and
//                       the sides of the ring at hand, as the formulas name them
#ifndef TOLVO_TOLVO_H
#define TOLVO_TOLVO_H

#include "BuildBudget.h"
#include "CMatrix.h"
#include "CVector.h"
#include "OtolvoFields.h"
#include "Zufallszahl.h"
#include "tolvo_sdk.h"

// Entries of a taper table: the limit of 1600 segment indices plus the two closing zeros.
constexpr int kTaperEntries = 1602;
constexpr int kMaxSegmentIndices = kTaperEntries - 2;
// Vertices of the largest ring.
constexpr int kMaxSides = 64;

// The two passes of a build over the same recursions: the count pass only counts what the fill
// pass will write; the fill pass writes it into the meshes the driver made to size.
enum class Pass { Count, Fill };

struct Junction;

// The tree: its parameters, taper table and the wood mesh of the current build.
class CTolvo {
public:
    // Every parameter the description copies INTO Tolvo, named after it (OtolvoFields.h).
    Otolvo_FIELDS_OF_Tolvo float taper[kTaperEntries] = {};
    // The trunk's length climbed to the bottom of each segment index, from the sums that make
    // the taper table; the root flare (RootFlare.h) measures its height with it.
    float climb[kTaperEntries] = {};
    // The tree's own points and polygons; the roots count theirs in TolvoRoots.
    int n_points = 0;
    int n_polygons = 0;
    PolygonObject* mesh = nullptr;
    Vector* points = nullptr;
    HostPolygon* polygons = nullptr;
    BaseTag* uvw_tag = nullptr;
    BaseSelect* selection = nullptr;
    Vector bbox_min{0, 0, 0};
    Vector bbox_max{0, 0, 0};

    // One segment of one branch, then its continuation and, at a level end, its children.
    // `junction`: for a branch's first segment, where it leaves its parent (Collar.h); null for
    // the trunk's first segment and every continuation.
    template <Pass pass>
    void make(CMatrix matrix, CVector pos, float length, float radius, int sides, int branch, CVector* ring, int depth,
              int segment, const Junction* junction);
};

#if TOLVO_EDITION != 120
// The roots: grown upward like a small tree and written turned upside down into the wood.
class CTolvoRoots {
public:
    // Every parameter the description copies INTO TolvoRoots, named after it (OtolvoFields.h).
    // ROOT_GRAVITY holds the parameter with its sign inverted.
    Otolvo_FIELDS_OF_TolvoRoots float taper[kTaperEntries] = {};
    // The roots' points and polygons, written into the wood behind the tree's.
    int n_points = 0;
    int n_polygons = 0;

    template <Pass pass>
    void make(CMatrix matrix, CVector pos, float length, float radius, int sides, int branch, CVector* ring, int depth,
              int segment);
};
#endif

// The leaf shape every leaf copies, and the leaves mesh of the current build.
struct CBlatt {
    PolygonObject* source;
    int n_source_points;
    int n_source_polygons;
    Vector* source_points;
    HostPolygon* source_polygons;
    BaseTag* source_uvw_tag;
    int n_points;
    int n_polygons;
    PolygonObject* mesh;
    Vector* points;
    HostPolygon* polygons;
    BaseTag* uvw_tag;
    BaseSelect* selection;
};

#if TOLVO_EDITION != 120
// The loose values: the parameters kept outside both records, each named after its
// parameter, all 0 until the first build copies them.
struct CLooseValues {
    Otolvo_FIELDS_OF_Loose
};
#endif

// The generator's whole state, and its one instance.
struct TolvoState {
    CTolvo tree;
#if TOLVO_EDITION != 120
    CTolvoRoots roots;
    CLooseValues loose;
#endif
    CBlatt leaf{};
    CCountBudget budget;
};
extern TolvoState State;

// The parts of the state under the names the generator has always used.
inline CTolvo& Tolvo = State.tree;
#if TOLVO_EDITION != 120
inline CTolvoRoots& TolvoRoots = State.roots;
inline CLooseValues& Loose = State.loose;
#endif
inline CBlatt& Blatt = State.leaf;
inline CCountBudget& CountBudget = State.budget;

// The corners of the box a build starts from: any point of the tree lies inside it.
constexpr float kStartBox = 1000000.0f;

// Presets the box to the start box, as every build does before the driver runs.
void preset_box();

// Builds the wood object into Tolvo.mesh and the leaves object into Blatt.mesh from the
// records; on failure both are null. The box must be preset.
void GenerateTolvo();

// The driver's start: the trunk's base ring, made with the taper tables by prepare_build.
struct BuildStart {
    CMatrix StartMatrix;
    CVector StartPos;
    CVector Point[kMaxSides];
};

// Base ring and taper tables from the records; false when the records hold more than the
// tables and ring buffers can take (then nothing is written).
bool prepare_build(BuildStart& start);

// The count pass: the counters of Tolvo, TolvoRoots and Blatt to the sizes the fill pass will
// write. False when the build is over its bounds.
bool count_pass(const BuildStart& start);

// The fill pass into the meshes and arrays of Tolvo and Blatt, made to the counted sizes.
void fill_pass(const BuildStart& start);

// Whether the roots grow in this build.
inline bool roots_enabled()
{
#if TOLVO_EDITION != 120
    return TolvoRoots.ROOT_ENABLE != 0;
#else
    return false;
#endif
}

// Whether the branches grow collars (Collar.h) in this build, whether the trunk has a root flare
// (RootFlare.h), and whether that reaches above `height`, a length climbed along the trunk.
inline bool collar_on()
{
#if TOLVO_EDITION != 120
    return Loose.TREE_COLLAR > 0.0f;
#else
    return false;
#endif
}
inline bool flare_on()
{
#if TOLVO_EDITION != 120
    return Loose.TREE_FLARE > 0.0f && Loose.TREE_FLARE_HEIGHT > 0.0f;
#else
    return false;
#endif
}
inline bool flare_reaches(float height)
{
#if TOLVO_EDITION != 120
    return flare_on() && height < Loose.TREE_FLARE_HEIGHT;
#else
    (void)height;
    return false;
#endif
}

// The wood's points and polygons: the tree's, and the roots' behind them.
inline int wood_points()
{
#if TOLVO_EDITION != 120
    if (roots_enabled()) return Tolvo.n_points + TolvoRoots.n_points;
#endif
    return Tolvo.n_points;
}
inline int wood_polygons()
{
#if TOLVO_EDITION != 120
    if (roots_enabled()) return Tolvo.n_polygons + TolvoRoots.n_polygons;
#endif
    return Tolvo.n_polygons;
}

// The leaf ring of one segment (or the tip leaf), into Blatt.
template <Pass pass>
void make_leaves(int segment, float radius, const CMatrix& matrix, const CVector& vec, float jx, float jz);

#endif
