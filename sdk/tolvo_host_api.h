/*
 * The one binary interface between the host and a plug-in.
 *
 * The host hands a filled TvHostTable to the plug-in's export c4d_main (action 1);
 * every host operation a plug-in performs is a call through that table. In the other
 * direction, a plug-in registers an object type with a TvObjectCallbacks record: the
 * host creates the object's data through it and calls the object's overrides.
 *
 * Everything here is plain C so that both sides may be built by different compilers.
 * Handles are opaque: only the host knows what they point to.
 *
 * Edition: TOLVO_EDITION is 200 (default) or 120. Edition 1.20 hosts use single-precision
 * reals and vectors and register icons by two file names.
 */
#ifndef TOLVO_HOST_API_H
#define TOLVO_HOST_API_H

#include <stddef.h>
#include <stdint.h>

#ifndef TOLVO_EDITION
#define TOLVO_EDITION 200
#endif

#if TOLVO_EDITION != 200 && TOLVO_EDITION != 120
#error "TOLVO_EDITION must be 200 or 120"
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Bumped whenever the layout of TvHostTable or TvObjectCallbacks changes. */
#define TV_ABI_VERSION 1
/* Identifies a Tolvo host table ("TVHT"). */
#define TV_ABI_MAGIC 0x54564854u

#if TOLVO_EDITION == 120
typedef float TvReal;
#else
typedef double TvReal;
#endif

typedef struct TvVector {
    TvReal x, y, z;
} TvVector;
typedef struct TvPolygon {
    int32_t a, b, c, d;
} TvPolygon;
typedef struct TvUVWQuad {
    TvVector a, b, c, d;
} TvUVWQuad;

/* Level 0 (ids[0]) holds the parameter ID. */
#define TV_DESCID_MAX_DEPTH 4
typedef struct TvDescID {
    int32_t depth;
    int32_t ids[TV_DESCID_MAX_DEPTH];
} TvDescID;

typedef struct TvNode TvNode;           /* an object or a tag */
typedef struct TvContainer TvContainer; /* a parameter container */
typedef struct TvSelect TvSelect;       /* a selection of element indices */
typedef struct TvString TvString;       /* host text */
typedef struct TvUVWHandle TvUVWHandle; /* write access to a UVW tag's entries */
typedef struct TvHyperFile TvHyperFile; /* a scene-file stream */
typedef struct TvBitmap TvBitmap;       /* an image */
typedef struct TvHierarchyHelp TvHierarchyHelp;
typedef struct TvGeData TvGeData;               /* a parameter value */
typedef struct TvPluginContext TvPluginContext; /* identifies the calling plug-in */

/* Host type numbers. */
#define TV_TYPE_POLYGON_OBJECT 5100
#define TV_TYPE_NULL_OBJECT 5140
#define TV_TYPE_UVW_TAG 5671
#define TV_TYPE_POLYGON_SELECTION_TAG 5673
#define TV_TYPE_PHONG_TAG 5700
/* The Tolvo generator object, the type the Tolvo plug-in registers (its plug-in ID). */
#define TV_TYPE_TOLVO 1022262

/* Host message numbers. */
#define TV_MSG_UPDATE 5
#define TV_MSG_NEW_PHONG 22 /* attach a fresh phong tag */

/* IsDataDirty flag: the object's parameters changed. */
#define TV_DIRTY_DATA 4

/* Registration information flag: the object is a generator. */
#define TV_OBJECT_GENERATOR 4

/* c4d_main actions. */
#define TV_ACTION_INIT_TABLE 1
#define TV_ACTION_START 2
#define TV_ACTION_END 3
#define TV_ACTION_MESSAGE 6

/* Plug-in messages, the id of a TV_ACTION_MESSAGE. TV_PLUGIN_MSG_PING asks nothing and is
 * answered true; TV_PLUGIN_MSG_INIT_RESOURCES loads the plug-in's resources and is answered
 * whether they loaded. Every other id is answered false. */
#define TV_PLUGIN_MSG_PING 0
#define TV_PLUGIN_MSG_INIT_RESOURCES 1

/* String encodings accepted by string_new. */
#define TV_STRING_8BIT 0 /* ISO 8859-1 */
#define TV_STRING_UTF8 1

/* Hierarchy-help flags: the flag word of one geometry request, answered by the table's
 * hierarchy_help_flags(hh).
 *
 * TV_HH_FLAG_BUILD: the host wants the generator's geometry made in this request. The host
 * sets it whenever it asks for geometry to show or to write (host::BuildGenerator does unless
 * its caller passes other flags); a request without it only looks, and must leave nothing
 * behind. An edition 1.20 generator builds only when the flag is set and answers null
 * otherwise; an edition 2.00 generator does not ask. Other bits are reserved and 0. */
#define TV_HH_FLAG_BUILD 0x10

/* The overrides of a registered object type, called by the host. `data` is what
 * `alloc` answered for the object. A null entry keeps the host's base behaviour. */
typedef struct TvObjectCallbacks {
    uint32_t size; /* sizeof(TvObjectCallbacks) */
    void* user;    /* handed back to alloc */
    void* (*alloc)(void* user);
    void (*destroy)(void* data);
    int32_t (*init)(void* data, TvNode* node);
    int32_t (*read)(void* data, TvNode* node, TvHyperFile* hf, int32_t level);
    int32_t (*write)(void* data, TvNode* node, TvHyperFile* hf);
    int32_t (*message)(void* data, TvNode* node, int32_t type, void* msg);
    int32_t (*get_denabling)(void* data, TvNode* node, const TvDescID* id, const TvGeData* value, int32_t flags,
                             const TvContainer* itemdesc);
    void (*get_dimension)(void* data, TvNode* op, TvVector* mp, TvVector* rad);
    TvNode* (*get_virtual_objects)(void* data, TvNode* op, TvHierarchyHelp* hh);
} TvObjectCallbacks;

typedef struct TvHostTable {
    uint32_t magic;       /* TV_ABI_MAGIC */
    uint32_t abi_version; /* TV_ABI_VERSION */
    uint32_t size;        /* sizeof(TvHostTable) */
    uint32_t edition;     /* TOLVO_EDITION of the host */

    /* memory */
    void* (*mem_alloc)(size_t size); /* null when exhausted */
    void (*mem_free)(void* p);

    /* strings */
    TvString* (*string_new)(const char* text, int32_t length, int32_t encoding);
    TvString* (*string_copy)(const TvString* s);
    void (*string_free)(TvString* s);
    int32_t (*string_length)(const TvString* s); /* characters */

    /* nodes: objects and tags */
    int32_t (*node_get_type)(const TvNode* node);
    TvContainer* (*node_get_container)(TvNode* node);
    void (*node_set_name)(TvNode* node, const TvString* name);

    /* objects */
    TvNode* (*object_alloc)(int32_t type);
    TvNode* (*polygon_object_alloc)(int32_t points, int32_t polygons);
    void (*object_free)(TvNode* object); /* with its tags and children */
    TvNode* (*object_get_first_child)(TvNode* object);
    void (*object_insert_under)(TvNode* child, TvNode* parent);
    int32_t (*object_send_message)(TvNode* object, int32_t type, void* data);
    int32_t (*polygon_count_points)(const TvNode* object);
    int32_t (*polygon_count_polygons)(const TvNode* object);
    TvVector* (*polygon_get_writable_points)(TvNode* object);
    TvPolygon* (*polygon_get_writable_polygons)(TvNode* object);
    TvNode* (*object_get_first_tag)(TvNode* object);
    TvNode* (*object_make_tag)(TvNode* object, int32_t type, TvNode* pred);
    TvNode* (*object_make_variable_tag)(TvNode* object, int32_t type, int32_t count, TvNode* pred);
    int32_t (*object_set_phong)(TvNode* object, int32_t on, int32_t angle_limit, TvReal angle);

    /* cache */
    int32_t (*object_cache_needs_rebuild)(TvNode* object, TvHierarchyHelp* hh);
    int32_t (*object_is_data_dirty)(TvNode* object, int32_t flags);
    TvNode* (*object_get_cached_result)(TvNode* object, TvHierarchyHelp* hh);
    uint32_t (*hierarchy_help_flags)(TvHierarchyHelp* hh); /* TV_HH_FLAG_...; 0 for null */

    /* tags */
    TvNode* (*tag_get_next)(TvNode* tag);
    TvNode* (*uvw_tag_alloc)(int32_t count); /* not attached to any object */
    void (*tag_free)(TvNode* tag);
    TvUVWHandle* (*uvw_get_data)(TvNode* tag);
    void (*uvw_set_face)(TvUVWHandle* handle, int32_t index, const TvUVWQuad* quad);
    void (*uvw_get_face)(TvUVWHandle* handle, int32_t index, TvUVWQuad* quad);
    TvSelect* (*selection_tag_get_select)(TvNode* tag);
    int32_t (*select_select)(TvSelect* select, int32_t index);

    /* parameter containers; a getter answers the fallback when the entry is absent */
    void (*container_set_bool)(TvContainer* c, int32_t id, int32_t value);
    void (*container_set_long)(TvContainer* c, int32_t id, int32_t value);
    void (*container_set_real)(TvContainer* c, int32_t id, TvReal value);
    void (*container_set_vector)(TvContainer* c, int32_t id, const TvVector* value);
    void (*container_set_string)(TvContainer* c, int32_t id, const TvString* value);
    int32_t (*container_get_bool)(const TvContainer* c, int32_t id, int32_t fallback);
    int32_t (*container_get_long)(const TvContainer* c, int32_t id, int32_t fallback);
    TvReal (*container_get_real)(const TvContainer* c, int32_t id, TvReal fallback);
    void (*container_get_vector)(const TvContainer* c, int32_t id, const TvVector* fallback, TvVector* out);

    /* scene-file streams */
    int32_t (*hf_read_string)(TvHyperFile* hf, TvString** out); /* *out: a new string or null */
    int32_t (*hf_write_string)(TvHyperFile* hf, const TvString* value);

    /* plug-in resources and registration */
    int32_t (*resource_init)(TvPluginContext* ctx);
    void (*resource_free)(TvPluginContext* ctx);
    TvString* (*resource_load_string)(TvPluginContext* ctx, int32_t id); /* empty when absent */
    /* The plug-in's folder as UTF-8: answers the full length; writes at most size bytes
     * including the terminating zero. */
    int32_t (*plugin_path)(TvPluginContext* ctx, char* buffer, int32_t size);
    TvBitmap* (*bitmap_alloc)(void);
    int32_t (*bitmap_init)(TvBitmap* bitmap, const char* path_utf8);
    void (*bitmap_free)(TvBitmap* bitmap);
#if TOLVO_EDITION == 120
    int32_t (*register_object_plugin)(TvPluginContext* ctx, int32_t id, const TvString* name, int32_t info,
                                      const TvObjectCallbacks* callbacks, const char* description, const char* icon,
                                      const char* small_icon, int32_t disk_level);
#else
    int32_t (*register_object_plugin)(TvPluginContext* ctx, int32_t id, const TvString* name, int32_t info,
                                      const TvObjectCallbacks* callbacks, const char* description, TvBitmap* icon,
                                      int32_t disk_level);
#endif
} TvHostTable;

/* The plug-in's export. action 1: p1 = const TvHostTable*, p2 = TvPluginContext*;
 * answers 1 when the table is usable. action 2: answers 1 when the start succeeded.
 * action 3: answers 1. action 6: p1 = the message ID (as intptr_t), p2 = its data;
 * answers 1 or -1. */
typedef int32_t (*TvMainFunction)(int32_t action, void* p1, void* p2, void* p3);

#ifdef __cplusplus
}
#endif

#endif
