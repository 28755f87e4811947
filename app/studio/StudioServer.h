// Tolvo Studio's web server: the page's own files and the HTTP API it builds trees through.
//
//   GET  /api/info     edition, version, the description's groups, the request limits
//   GET  /api/params   every parameter, as `tolvo params --json` lists them
//   POST /api/build    {"params": {...}, "leaf": ID|null, "client": TEXT} -> the .glb; its stats,
//                      enabling answers and box in the header Tolvo-Build (JSON)
//   POST /api/export?format=glb|gltf|obj|json|scene   the same body -> the file (a zip of the
//                      files for gltf and obj)
//   POST /api/leaf?name=FILE.obj|FILE.json   the leaf file as the body -> {"leaf": ID, ...}
//   POST /api/values   {"params": {...}} -> {"values": {"NAME": value, ...}}: a parameters file
//                      read as `tolvo grow --params` reads it, in stored units (radians)
//   GET  /api/presets  the presets of the folder `tolvo presets` reads: [{"name", "description",
//                      "thumbnail": URL, "leaf", "error"}]; the thumbnails are /presets/FILE
//   GET  /api/presets/NAME   {"name", "values": {...}, "leaf": {"leaf": ID, ...}|null}: what
//                      `tolvo grow --preset NAME` applies, its leaf as an ID builds may name
//
// Every refusal is JSON, {"error": "..."}, with a 4xx status. Requests whose Host is not an
// address this server answers to are refused (DNS rebinding), and so are writes from another
// origin; bodies are capped before they are read.
#ifndef TOLVO_STUDIO_STUDIOSERVER_H
#define TOLVO_STUDIO_STUDIOSERVER_H

#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "app/PluginSession.h"
#include "app/studio/PresetGallery.h"
#include "app/studio/TreeMaker.h"

namespace httplib {
class Server;
struct Request;
struct Response;
} // namespace httplib

namespace tolvo_studio {

constexpr size_t kParamsBodyLimit = 64 * 1024;
constexpr size_t kLeafBodyLimit = 16 * 1024 * 1024;

class StudioServer {
public:
    // `page` is the folder of the page's files (index.html, its modules, three.js);
    // `scratch` an empty folder the server may write into.
    StudioServer(const tolvo_cli::PluginSession& session, const std::string& page, const std::string& scratch);
    ~StudioServer();

    // Binds to `address`:`port` (port 0: any free port). False, with the reason, when it cannot.
    bool Bind(const std::string& address, int port, std::string* error);
    int port() const { return port_; }
    // Serves until Stop() is called from another thread.
    void Run();
    void Stop();

private:
    void Route();
    bool HostAllowed(const std::string& host) const;
    bool OriginAllowed(const std::string& origin) const;
    TreeRequest ParseTreeRequest(const httplib::Request& request, std::string* client);
    void Build(const httplib::Request& request, httplib::Response& response);
    void Export(const httplib::Request& request, httplib::Response& response);
    void Leaf(const httplib::Request& request, httplib::Response& response);
    void Values(const httplib::Request& request, httplib::Response& response);
    void Preset(const httplib::Request& request, httplib::Response& response);
    void Static(const httplib::Request& request, httplib::Response& response);
    // Whether a newer build of the same client arrived while this one waited.
    bool Superseded(const std::string& client, uint64_t ticket);

    const tolvo_cli::PluginSession& session_;
    TreeMaker maker_;
    PresetGallery gallery_;
    std::string scratch_;
    std::unique_ptr<httplib::Server> server_;
    std::string address_;
    int port_ = 0;
    std::set<std::string> hosts_;              // "127.0.0.1:8765", ...
    bool any_address_ = false;                 // listening on every interface: any IP literal is the server's
    std::map<std::string, std::string> files_; // URL path -> file of the page folder
    nlohmann::ordered_json info_, params_;

    std::mutex clients_mutex_;
    uint64_t next_ticket_ = 0;
    std::map<std::string, uint64_t> latest_; // client -> the ticket of its newest build

    std::mutex leaves_mutex_;
    struct StoredLeaf {
        std::string id, name;
        std::shared_ptr<const host::io::LeafShape> shape;
    };
    std::vector<StoredLeaf> leaves_; // the newest last; a few kept
};

} // namespace tolvo_studio

#endif
