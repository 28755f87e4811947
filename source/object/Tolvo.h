// The tree generator: its process-wide records, the build driver and the recursions.
//
// The whole generator state lives in three records and fourteen loose values, shared by
// every generator object of the process. A build copies an object's parameters into them,
// puts the leaf shape into Blatt and calls GenerateTolvo; two builds must never overlap.
#ifndef TOLVO_TOLVO_H
#define TOLVO_TOLVO_H

#include "CMatrix.h"
#include "CVector.h"
#include "Zufallszahl.h"
#include "tolvo_sdk.h"

// Entries of a taper table: the limit of 1600 segment indices plus the two closing zeros.
constexpr int kTaperEntries = 1602;
constexpr int kMaxSegmentIndices = kTaperEntries - 2;
// Vertices of the largest ring.
constexpr int kMaxSides = 64;

// The tree: its parameters, taper table and the wood mesh of the current build.
class CTolvo {
public:
    int TREE_LEVELS = 3 + (TOLVO_EDITION == 120 ? 0 : 1);
    int TREE_MAX_DEPTH = 16;
    int TREE_BARE_LEVELS = 0;
    int TREE_BRANCHES = 3;
    float TREE_BRANCH_ANGLE = 0.57595867f;
    float TREE_BRANCH_TWIST = 0.9948377f;
    float TREE_LENGTH_FACTOR = 0.71f;
    float TREE_RADIUS_FACTOR = 0.64f;
    float TREE_LENGTH = 500.0f;
    float TREE_RADIUS = 45.0f;
    float TREE_MIN_RADIUS = 0.0f;
    int TREE_SIDES = 16;
    int TREE_SEGMENTS = 2;
#if TOLVO_EDITION == 120
    float TREE_JITTER = 0.24f;
#endif
    float TREE_GRAVITY = 0.1f;
    float LEAF_ALIGN = 0.1f;
    float TREE_BEND_X = 0.0f;
    float TREE_BEND_Z = 0.0f;
    float LEAF_SIZE = 1.0f;
    float LEAF_STRETCH = 1.0f;
    float LEAF_ANGLE = 0.0f;
    float LEAF_ROTATION = 0.0f;
    float LEAF_TWIST = 0.0f;
    int LEAF_SEGMENTS = 0;
    int LEAF_COUNT = 1;
    int LEAF_SCALE_BY_RADIUS = 0;
    int TREE_CONTINUOUS = 1;
    int TREE_SHOW_WOOD = 0;
    int TREE_SHOW_LEAVES = 0;
    float taper[kTaperEntries] = {};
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
    void make(bool count_only, CMatrix matrix, CVector pos, float length, float radius, int sides,
              int branch, CVector* ring, int depth, int segment);
};

#if TOLVO_EDITION != 120
// The roots: grown upward like a small tree and written turned upside down into the wood.
class CTolvoRoots {
public:
    int ROOT_LEVELS = 3;
    int ROOT_MAX_DEPTH = 16;
    int ROOT_BARE_LEVELS = 0;
    int ROOT_BRANCHES = 3;
    float ROOT_BRANCH_ANGLE = 0.57595867f;
    float ROOT_TWIST = 0.9948377f;
    float ROOT_LENGTH_FACTOR = 0.71f;
    float ROOT_RADIUS_FACTOR = 0.64f;
    float ROOT_LENGTH = 500.0f;
    float ROOT_RADIUS = 45.0f;
    float ROOT_MIN_RADIUS = 0.0f;
    float ROOT_SPREAD_ANGLE = 0.57595867f;
    int ROOT_SEGMENTS = 2;
    float ROOT_GRAVITY = 0.1f; // holds the parameter with its sign inverted
    float ROOT_BEND_X = 0.0f;
    float ROOT_BEND_Z = 0.0f;
    float ROOT_OFFSET = 0.0f;
    int ROOT_CONTINUOUS = 1;
    int ROOT_ENABLE = 1;
    float taper[kTaperEntries] = {};
    int n_points = 0;
    int n_polygons = 0;

    void make(bool count_only, CMatrix matrix, CVector pos, float length, float radius, int sides,
              int branch, CVector* ring, int depth, int segment);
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

extern CTolvo Tolvo;
#if TOLVO_EDITION != 120
extern CTolvoRoots TolvoRoots;
#endif
extern CBlatt Blatt;

#if TOLVO_EDITION != 120
// The loose values: the parameters kept outside both records, each named after its
// parameter, all 0 until the first build copies them.
struct CLooseValues {
    float TREE_JITTER = 0.0f;
    float TREE_RND_LENGTH = 0.0f;
    float TREE_RND_ANGLE = 0.0f;
    float TREE_RND_TWIST = 0.0f;
    float TREE_RND_DROP = 0.0f;
    float LEAF_RND_ANGLE = 0.0f;
    float LEAF_RND_ROTATION = 0.0f;
    float LEAF_RND_DROP = 0.0f;
    float LEAF_RND_TWIST = 0.0f;
    float ROOT_JITTER = 0.0f;
    float ROOT_RND_LENGTH = 0.0f;
    float ROOT_RND_ANGLE = 0.0f;
    float ROOT_RND_TWIST = 0.0f;
    float ROOT_RND_DROP = 0.0f;
};
extern CLooseValues Loose;
#endif

// Builds the wood object into Tolvo.mesh and the leaves object into Blatt.mesh from the
// records; on failure both are null.
void GenerateTolvo();

// The leaf ring of one segment (or the tip leaf), into Blatt.
void make_leaves(bool count_only, int segment, float radius, const CMatrix& matrix, const CVector& vec,
                 float jx, float jz);

#endif
