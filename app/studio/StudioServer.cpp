/*
 * Serves a page and its files over HTTP and turns JSON or leaf-file bodies into trees, exports and
 * stored leaf shapes. The constructor makes the file table and the fixed answers and registers the
 * routes; Bind must then succeed before Run, since it fills in the port and host names that
 * requests are checked against. A request passes the pre-routing checks, then a handler on a pool
 * thread; tree requests go through ParseTreeRequest before the tree maker is called. Handlers
 * refuse by throwing, and the wrapper around them turns that into a JSON error. Stored leaves and
 * the clients' newest tickets change while serving, each under its own mutex.
 */
#include "app/studio/StudioServer.h"

#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <httplib.h>

#include "app/CliError.h"
#include "app/GrowSteps.h"
#include "app/studio/Zip.h"
#include "app/ParamsCommand.h"
#include "host/io/JsonFile.h"
#include "host/model/Text.h"
#include "host/platform/Paths.h"

namespace tolvo_studio {

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

// A refusal of a request: the status and what is wrong, answered as {"error": ...}.
struct Refusal {
    int status;
    std::string message;
};

// The dump is a single line of pure ASCII. Bytes that are not valid UTF-8, which an echoed header
// or file name may hold, are replaced; with the library's default handler they would throw here.
void Answer(httplib::Response& response, int status, const Json& body)
{
    response.status = status;
    response.set_content(body.dump(-1, ' ', true, Json::error_handler_t::replace), "application/json");
}

// The body set here also makes the server's error handler leave the response alone, so a specific
// message is not overwritten by its general one.
void Refuse(httplib::Response& response, int status, const std::string& message)
{
    Answer(response, status, Json{{"error", message}});
}

// Connections are served by a fixed number of threads from a queue of bounded length: when it
// is full, the server stops accepting until a thread is free, and further clients wait in the
// operating system's backlog rather than in memory.
class BoundedPool : public httplib::TaskQueue {
public:
    // The threads start in the constructor's body, when the members declared after threads_ are
    // initialised too, so Work can use the mutex and the flag at once.
    BoundedPool(size_t threads, size_t queue) : limit_(queue)
    {
        for (size_t i = 0; i < threads; ++i) threads_.emplace_back([this] { Work(); });
    }
    // Blocks the caller while the queue is full. Shutdown ends the wait as well, or a caller stuck
    // here could hold up the stop.
    void enqueue(std::function<void()> job) override
    {
        std::unique_lock lock(mutex_);
        space_.wait(lock, [&] { return jobs_.size() < limit_ || shutdown_; });
        jobs_.push_back(std::move(job));
        work_.notify_one();
    }
    void shutdown() override
    {
        {
            // The flag is set under the mutex so that a worker between testing its condition and
            // going to sleep cannot miss the wake-up. The lock is released before the joins,
            // because the workers need it to finish.
            std::lock_guard lock(mutex_);
            shutdown_ = true;
        }
        work_.notify_all();
        space_.notify_all();
        for (std::thread& t : threads_) t.join();
    }

private:
    // Each thread's loop. It ends only when the queue is empty after shutdown, so connections
    // already queued are still served before the join returns.
    void Work()
    {
        for (;;) {
            std::function<void()> job;
            {
                std::unique_lock lock(mutex_);
                work_.wait(lock, [&] { return !jobs_.empty() || shutdown_; });
                if (jobs_.empty()) return;
                job = std::move(jobs_.front());
                jobs_.pop_front();
                space_.notify_one();
            }
            // Runs outside the lock; held during a job, it would let one slow build stop the other
            // threads from taking work and the server from queueing it.
            job();
        }
    }

    const size_t limit_;
    std::mutex mutex_;
    // work_ is signalled when a job is added, space_ when one is taken; shutdown signals both.
    std::condition_variable work_, space_;
    std::deque<std::function<void()>> jobs_;
    std::vector<std::thread> threads_;
    bool shutdown_ = false;
};

constexpr size_t kThreads = 12; // a browser keeps up to six connections open
// Connections waiting for a thread, on top of the 12 being served: 12 + 32 = 44 in hand before
// enqueue blocks.
constexpr size_t kQueue = 32;
constexpr size_t kLeavesKept = 8; // uploaded leaf shapes the server holds, the newest ones
// Clients whose newest ticket is remembered. With names of at most 100 bytes, that is at most 1024
// x 100 = 102,400 bytes of names.
constexpr size_t kClientsKept = 1024;

// The list of what the page folder may serve: PageFiles leaves out a file for which this gives
// null. The comparison is case-sensitive, so "x.PNG" is left out. A new kind of page file needs a
// line here first.
const char* ContentType(const fs::path& file)
{
    const std::string ext = file.extension().string();
    if (ext == ".html") return "text/html; charset=utf-8";
    if (ext == ".js" || ext == ".mjs") return "text/javascript; charset=utf-8";
    if (ext == ".css") return "text/css; charset=utf-8";
    if (ext == ".png") return "image/png";
    if (ext == ".svg") return "image/svg+xml";
    if (ext == ".jpg") return "image/jpeg";
    if (ext == ".ico") return "image/x-icon";
    return nullptr;
}

// A file that cannot be opened gives an empty string, not an error.
std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The page's files: those at the top of the page folder, and the modules of three.js. The
// table is made once; a request is looked up in it and never joined to a path.
std::map<std::string, std::string> PageFiles(const fs::path& page)
{
    std::map<std::string, std::string> files;
    // Adds one folder's files under a URL prefix. A folder that cannot be opened gives an empty
    // iteration through `ec` instead of an exception, so its files are then answered with 404.
    auto add = [&](const fs::path& folder, const std::string& url, bool recursive) {
        std::error_code ec;
        auto take = [&](const fs::directory_entry& entry) {
            // Symbolic links are skipped, so that the table does not lead to files outside the
            // folder.
            if (entry.is_symlink(ec) || !entry.is_regular_file(ec) || ContentType(entry.path()) == nullptr) return;
            // The path below the folder, with forward slashes, becomes the rest of the URL:
            // controls/a.js under jsm is served as /three/examples/jsm/controls/a.js.
            const std::string relative = fs::relative(entry.path(), folder, ec).generic_string();
            if (!ec) files[url + relative] = host::Utf8FromPath(entry.path());
        };
        if (recursive)
            for (const auto& entry : fs::recursive_directory_iterator(folder, ec)) take(entry);
        else
            for (const auto& entry : fs::directory_iterator(folder, ec)) take(entry);
    };
    add(page, "/", false);
    add(page / "node_modules" / "three" / "build", "/three/build/", false);
    add(page / "node_modules" / "three" / "examples" / "jsm", "/three/examples/jsm/", true);
    // Tested first because operator[] would otherwise add an empty entry for a missing index.html.
    if (files.count("/index.html") != 0) files["/"] = files["/index.html"];
    return files;
}

std::string Hex(uint64_t v)
{
    // Sixteen digits and the closing NUL. Leading zeros are kept, so IDs have one length: 255
    // gives 00000000000000ff.
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(v));
    return text;
}

// An uploaded leaf is known by its bytes: the same file uploaded again has the same ID.
std::string LeafId(const std::string& bytes, const std::string& name)
{
    // The name is hashed ahead of the bytes, so the same bytes under another name get another ID.
    // The loop reads unsigned chars, so bytes from 0x80 up are not sign-extended, and the product
    // wraps modulo 2^64.
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : name + '\n' + bytes) h = (h ^ c) * 1099511628211ull;
    return Hex(h);
}

// Takes IPv6 only in brackets, as a Host header writes it: "[::1]" is tested as "::1". A name such
// as "localhost" is no literal. The 16 bytes hold the larger of the two address forms.
bool IsIpLiteral(const std::string& host)
{
    unsigned char buffer[16];
    if (host.size() > 2 && host.front() == '[' && host.back() == ']')
        return inet_pton(AF_INET6, host.substr(1, host.size() - 2).c_str(), buffer) == 1;
    return inet_pton(AF_INET, host.c_str(), buffer) == 1;
}

std::optional<ExportKind> ExportKindOf(const std::string& name)
{
    if (name == "glb") return ExportKind::Glb;
    if (name == "gltf") return ExportKind::Gltf;
    if (name == "obj") return ExportKind::Obj;
    if (name == "json") return ExportKind::Json;
    if (name == "scene") return ExportKind::Scene;
    return std::nullopt;
}

// A file name as the user's upload named it, for messages: its last part, printable, short.
std::string ShownName(const std::string& name)
{
    // Cuts at either kind of slash, whatever system the name comes from: "C:\trees\oak.obj" gives
    // "oak.obj". A name that ends in a slash leaves nothing and becomes "leaf" below.
    std::string base = name.substr(name.find_last_of("/\\") == std::string::npos ? 0 : name.find_last_of("/\\") + 1);
    std::string shown;
    // Drops control characters, line breaks among them, but keeps bytes from 0x80 up, so names in
    // UTF-8 stay readable. The limit of 120 counts bytes.
    for (char c : base)
        if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) shown.push_back(c);
    if (shown.size() > 120) shown = shown.substr(0, 120);
    return shown.empty() ? "leaf" : shown;
}

// The search goes on after the inserted text, so a `to` that contains `from` is not replaced
// again. `from` must not be empty: it would match at every position and the loop would not end.
void Replace(std::string& text, const std::string& from, const std::string& to)
{
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

} // namespace

// The session is kept by reference and must outlive the server.
StudioServer::StudioServer(const tolvo_cli::PluginSession& session, const std::string& page, const std::string& scratch)
    : session_(session), maker_(session), gallery_(session.description()), scratch_(scratch),
      server_(std::make_unique<httplib::Server>())
{
    files_ = PageFiles(host::PathFromUtf8(page));
    // The presets' thumbnails join the table under their own prefix, which no page file has.
    for (const auto& [url, file] : gallery_.thumbnails()) files_[url] = file;
    // Built once from the values of a new object. Nothing writes params_ or info_ after the
    // constructor, so the pool's threads read them without a lock.
    params_ = tolvo_cli::ParameterListJson(session.description(), tolvo_cli::NewObjectValues(session));
    auto groups = Json::array();
    // The groups that hold parameters of this edition (edition 1.20 has no roots).
    const host::Description& description = session.description();
    for (const host::ParameterGroup& g : description.groups)
        if (std::any_of(description.parameters.begin(), description.parameters.end(),
                        [&](const host::Parameter& p) { return p.group == g.key; }))
            groups.push_back({{"key", g.key}, {"label", g.label}});
    // The limits are the same constants the handlers enforce, so the page can learn them from here
    // and need not repeat them.
    info_ = {{"name", "Tolvo Studio"},
             {"version", TOLVO_VERSION},
             {"edition", std::string(host::HostEdition())},
             {"groups", std::move(groups)},
             {"limits", {{"params", kParamsBodyLimit}, {"leaf", kLeafBodyLimit}}}};
    // Must come before Bind: the socket options set in Route are applied when the socket is made.
    Route();
}

// Defined here, where httplib::Server is a complete type; the header only declares it, and the
// unique_ptr needs the full type to delete it.
StudioServer::~StudioServer() = default;

bool StudioServer::Bind(const std::string& address, int port, std::string* error)
{
    // Both ways of binding are brought to one result, the port that was bound or -1. With port 0
    // the number is known only now, so the host names below are made from port_.
    const int bound = port == 0 ? server_->bind_to_any_port(address) : (server_->bind_to_port(address, port) ? port : -1);
    if (bound <= 0) {
        *error = "cannot listen on " + address + " port " + std::to_string(port) +
                 ": the address is not this machine's, or another program uses the port (--port N takes another)";
        return false;
    }
    address_ = address;
    port_ = bound;
    const std::string p = ":" + std::to_string(port_);
    const bool v6 = address.find(':') != std::string::npos;
    for (const std::string& h :
         {std::string("127.0.0.1"), std::string("localhost"), std::string("[::1]"), v6 ? "[" + address + "]" : address}) {
        hosts_.insert(host::AsciiLower(h) + p);
        // Browsers leave the default port out of the Host header.
        if (port_ == 80) hosts_.insert(host::AsciiLower(h));
    }
    any_address_ = address == "0.0.0.0" || address == "::";
    if (any_address_) {
        // Zeroed, and gethostname is given one byte less, so the name ends in a NUL even if it was
        // cut.
        char name[256] = {};
        if (gethostname(name, sizeof name - 1) == 0 && name[0] != 0) hosts_.insert(host::AsciiLower(name) + p);
    }
    return true;
}

// Blocks the calling thread until Stop. Bind must have returned true before.
void StudioServer::Run() { server_->listen_after_bind(); }

void StudioServer::Stop() { server_->stop(); }

// An exact match comes first. When listening on every address, an IP literal with the right port
// also passes, since the server cannot list them all. Other names are still refused: a page
// elsewhere can point its own domain at this machine, but the Host header then carries that
// domain.
bool StudioServer::HostAllowed(const std::string& header) const
{
    const std::string named = host::AsciiLower(header);
    if (hosts_.count(named) != 0) return true;
    if (!any_address_) return false;
    // The last colon parts host and port, also for IPv6: "[::1]:8765" gives "[::1]" and "8765".
    const size_t colon = named.rfind(':');
    if (colon == std::string::npos || named.substr(colon + 1) != std::to_string(port_)) return false;
    return IsIpLiteral(named.substr(0, colon));
}

bool StudioServer::OriginAllowed(const std::string& origin) const
{
    const std::string scheme = "http://";
    return origin.compare(0, scheme.size(), scheme) == 0 && HostAllowed(origin.substr(scheme.size()));
}

void StudioServer::Route()
{
    httplib::Server& s = *server_;
    // The server takes ownership of the pool and deletes it when it stops listening.
    s.new_task_queue = [] { return new BoundedPool(kThreads, kQueue); };
    // An idle kept-alive connection holds one of the pool's threads until this many seconds have
    // passed, so a long timeout would starve waiting clients.
    s.set_keep_alive_timeout(2);
    // The address may be taken again at once after a restart, but not shared with another
    // server that listens on it (SO_REUSEPORT would split the connections between the two).
    s.set_socket_options([](socket_t sock) {
        int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    // The library has one limit for all routes, so it is the larger one; the smaller limit for
    // parameters is checked in the handler below and again in ParseTreeRequest.
    s.set_payload_max_length(kLeafBodyLimit);
    // With nosniff the browser goes by the declared type, so a wrong one in ContentType keeps a
    // script from loading.
    s.set_default_headers({{"X-Content-Type-Options", "nosniff"},
                           {"X-Frame-Options", "DENY"},
                           {"Referrer-Policy", "no-referrer"},
                           {"Cache-Control", "no-store"}});

    // Runs before routing and before the body is read, for page files as well as the API. Handled
    // ends the request with the response set here; Unhandled passes it on to the routes.
    s.set_pre_routing_handler([this](const httplib::Request& request, httplib::Response& response) {
        if (!HostAllowed(request.get_header_value("Host"))) {
            Refuse(response, 403,
                   "the Host header '" + request.get_header_value("Host") +
                       "' names no address of this studio (open it as http://127.0.0.1:" + std::to_string(port_) + "/)");
            return httplib::Server::HandlerResponse::Handled;
        }
        const bool reads = request.method == "GET" || request.method == "HEAD" || request.method == "OPTIONS";
        if (!reads) {
            // Browsers send this header themselves. Another port on the same host counts as
            // "same-site" yet is another origin, hence both values are refused. A client that
            // sends neither header, such as a command-line tool, passes.
            const std::string site = request.get_header_value("Sec-Fetch-Site");
            if ((request.has_header("Origin") && !OriginAllowed(request.get_header_value("Origin"))) || site == "cross-site" ||
                site == "same-site") {
                Refuse(response, 403,
                       "requests from another site may not change anything here (Origin '" + request.get_header_value("Origin") +
                           "')");
                return httplib::Server::HandlerResponse::Handled;
            }
            const size_t limit = request.path == "/api/leaf" ? kLeafBodyLimit : kParamsBodyLimit;
            const std::string length = request.get_header_value("Content-Length");
            // At most 18 digits fit in 64 bits, so stoull cannot overflow. The leading "0" makes
            // text that is no number read as 0 instead of throwing. A body sent without a length
            // passes here and is measured once it has been read.
            if (!length.empty() && (length.size() > 18 || std::stoull("0" + length) > limit)) {
                // The body has not been read, so its bytes would stand where the next request on
                // this connection is expected.
                response.set_header("Connection", "close");
                Refuse(response, 413, "the request body is larger than this request takes (" + std::to_string(limit) + " bytes)");
                return httplib::Server::HandlerResponse::Handled;
            }
        }
        return httplib::Server::HandlerResponse::Unhandled;
    });
    // Gives the library's own refusals, which have no body, the same JSON form as the others. A
    // response that already has a body keeps it.
    s.set_error_handler([](const httplib::Request& request, httplib::Response& response) {
        if (!response.body.empty()) return;
        switch (response.status) {
        case 404: Refuse(response, 404, "nothing here: " + request.path); break;
        case 413: Refuse(response, 413, "the request body is too large"); break;
        case 400: Refuse(response, 400, "the request is malformed"); break;
        default:
            Refuse(response, response.status, "the request was refused (HTTP " + std::to_string(response.status) + ")");
            break;
        }
    });
    // Takes what the guarded wrapper does not catch, such as std::bad_alloc. A Refusal is no
    // std::exception and would end here as "unknown" with status 500, so a handler that throws one
    // must be registered through the wrapper.
    s.set_exception_handler([](const httplib::Request&, httplib::Response& response, std::exception_ptr failure) {
        std::string what = "unknown";
        try {
            std::rethrow_exception(failure);
        } catch (const std::exception& e) {
            what = e.what();
        } catch (...) {}
        Refuse(response, 500, "the studio failed: " + what);
    });

    s.Get("/api/info", [this](const httplib::Request&, httplib::Response& response) { Answer(response, 200, info_); });
    s.Get("/api/params", [this](const httplib::Request&, httplib::Response& response) { Answer(response, 200, params_); });
    // Turns what a handler throws into an answer. A CliError for wrong usage is the request's
    // fault in form, 400; its other exit codes become 422. The returned lambda copies `this` and
    // the member pointer, so it stays valid after Route returns.
    auto guarded = [this](void (StudioServer::*handler)(const httplib::Request&, httplib::Response&)) {
        return [this, handler](const httplib::Request& request, httplib::Response& response) {
            try {
                (this->*handler)(request, response);
            } catch (const Refusal& r) {
                Refuse(response, r.status, r.message);
            } catch (const tolvo_cli::CliError& e) {
                Refuse(response, e.exit_code() == tolvo_cli::kExitUsage ? 400 : 422, e.what());
            }
        };
    };
    s.Post("/api/build", guarded(&StudioServer::Build));
    s.Post("/api/export", guarded(&StudioServer::Export));
    s.Post("/api/leaf", guarded(&StudioServer::Leaf));
    s.Post("/api/values", guarded(&StudioServer::Values));
    s.Get("/api/presets",
          [this](const httplib::Request&, httplib::Response& response) { Answer(response, 200, gallery_.list()); });
    s.Get(R"(/api/presets/([^/]+))", guarded(&StudioServer::Preset));
    // Must stay the last GET route: patterns are tried in the order they were added, and this one
    // matches every path.
    s.Get(R"(/.*)", [this](const httplib::Request& request, httplib::Response& response) { Static(request, response); });
}

// Reads the body shared by Build, Export and Values. An empty body counts as {}, a tree with no
// settings and no leaf of its own. `client` is written only if the field is present, so callers
// pass an empty string.
TreeRequest StudioServer::ParseTreeRequest(const httplib::Request& request, std::string* client)
{
    if (request.body.size() > kParamsBodyLimit)
        throw Refusal{413, "the request body is larger than this request takes (" + std::to_string(kParamsBodyLimit) + " bytes)"};
    // The readers' own parser: the same nesting limit and NUL check as every JSON file.
    Json body = Json::object();
    if (!request.body.empty()) {
        std::string error;
        auto parsed = host::io::ParseJsonText(request.body, "body", &error);
        if (!parsed) {
            // "body:1:12: what" reads better as "line 1, column 12: what".
            std::string what = error.substr(std::min(error.size(), std::string("body").size()));
            unsigned line = 0, column = 0;
            int used = 0;
            // %n is not counted in the result, so `used` tells whether the text matched to its
            // end. ":1:12: what" gives 1, 12 and used = 7, and the message starts at "what".
            if (std::sscanf(what.c_str(), ":%u:%u: %n", &line, &column, &used) == 2 && used > 0)
                what = "line " + std::to_string(line) + ", column " + std::to_string(column) + ": " +
                       what.substr(static_cast<size_t>(used));
            else if (what.rfind(": ", 0) == 0) what = what.substr(2);
            throw Refusal{400, "the body is not JSON: " + what};
        }
        body = std::move(*parsed);
    }
    if (!body.is_object())
        throw Refusal{400, "the body must be a JSON object, {\"params\": {\"NAME\": value, ...}, \"leaf\": ID}"};
    TreeRequest tree;
    for (const auto& item : body.items()) {
        // Named, not bound: clang 14 (the fuzzing build) captures no structured binding.
        const std::string& key = item.key();
        const Json& value = item.value();
        if (key == "params") {
            tree.settings = tolvo_cli::SettingsFromJson(session_.description(), value, "params");
        } else if (key == "leaf") {
            // Null means the same as leaving the field out.
            if (value.is_null()) continue;
            if (!value.is_string())
                throw Refusal{400, "leaf must be the ID of an uploaded leaf (POST /api/leaf) or of a preset's, or null"};
            // Presets' leaves are looked up before uploads. An ID with their prefix that matches
            // none is refused separately below, because the advice to upload it again would not
            // help.
            if (const auto preset = gallery_.LeafOfId(value.get<std::string>())) {
                tree.leaf = preset->shape;
                tree.leaf_name = preset->name;
                continue;
            }
            if (value.get<std::string>().rfind(PresetGallery::kLeafPrefix, 0) == 0)
                throw Refusal{404, "no preset with a leaf shape has the leaf ID '" + value.get<std::string>() +
                                       "' (GET /api/presets lists them)"};
            // The shape is taken while the lock is held, since another upload may drop the entry
            // from the list as soon as it is released.
            std::lock_guard lock(leaves_mutex_);
            const auto found = std::find_if(leaves_.begin(), leaves_.end(),
                                            [&](const StoredLeaf& l) { return l.id == value.get<std::string>(); });
            if (found == leaves_.end())
                throw Refusal{404, "no uploaded leaf has the ID '" + value.get<std::string>() + "' (the studio keeps the last " +
                                       std::to_string(kLeavesKept) + "): upload it again"};
            tree.leaf = found->shape;
            tree.leaf_name = found->name;
        } else if (key == "client") {
            // The size limit counts bytes and bounds what latest_ keeps as its keys.
            if (!value.is_string() || value.get<std::string>().size() > 100)
                throw Refusal{400, "client must be a text of at most 100 characters"};
            *client = value.get<std::string>();
        } else {
            // Refused rather than ignored, so a misspelt field does not quietly give a tree
            // without it.
            throw Refusal{400, "unknown field '" + key + "': a build takes params, leaf and client"};
        }
    }
    return tree;
}

// A build without a client name is never superseded. A client missing from the map, as after Build
// has emptied it, counts as current, so its build is still made.
bool StudioServer::Superseded(const std::string& client, uint64_t ticket)
{
    if (client.empty()) return false;
    std::lock_guard lock(clients_mutex_);
    const auto found = latest_.find(client);
    return found != latest_.end() && found->second != ticket;
}

void StudioServer::Build(const httplib::Request& request, httplib::Response& response)
{
    std::string client;
    const TreeRequest tree = ParseTreeRequest(request, &client);
    // The ticket is drawn after parsing, so a request refused as malformed does not call off a
    // good build before it. If a page's builds draw 7 and then 8, latest_ holds 8, and the check
    // for 7 finds it superseded.
    uint64_t ticket = 0;
    if (!client.empty()) {
        std::lock_guard lock(clients_mutex_);
        // A new client at the limit empties the whole map. Builds that wait at that moment lose
        // only the chance to be skipped; they are still made.
        if (latest_.size() >= kClientsKept && latest_.count(client) == 0) latest_.clear();
        ticket = latest_[client] = ++next_ticket_;
    }
    // A build that waited for the one before it, while the same page asked for a newer one, is
    // not made: the latest change wins.
    auto build = maker_.Make(tree, ExportKind::Glb, [&] { return !Superseded(client, ticket); });
    if (!build) {
        Refuse(response, 409, "superseded by a newer build of the same client");
        return;
    }
    response.status = 200;
    // A header value must stay on one line: this dump adds no line breaks and escapes those inside
    // strings.
    response.set_header("Tolvo-Build", build->info.dump(-1, ' ', true, Json::error_handler_t::replace));
    response.set_header("Content-Type", "model/gltf-binary");
    response.body = std::move(build->files.front().bytes); // a large tree's file is megabytes: not copied
}

void StudioServer::Export(const httplib::Request& request, httplib::Response& response)
{
    const std::string format = request.get_param_value("format");
    const std::optional<ExportKind> kind = ExportKindOf(format);
    if (!kind) throw Refusal{400, "format must be glb, gltf, obj, json or scene, not '" + format + "'"};
    std::string client;
    const TreeRequest tree = ParseTreeRequest(request, &client);
    // No predicate is passed, so a newer build of the same client cannot call an export off. The
    // client field is accepted only because the body has the same form.
    const auto build = maker_.Make(tree, *kind, {});
    std::string name = build->files.front().name;
    std::string bytes, type;
    // The number of files decides, not the format: several are packed into one zip, a single one
    // is sent as it is under its own name.
    if (build->files.size() > 1) {
        std::vector<ZipEntry> entries;
        for (const ExportFile& f : build->files) entries.push_back({f.name, f.bytes});
        bytes = ZipStored(entries);
        name = "tree-" + format + ".zip";
        type = "application/zip";
    } else {
        bytes = build->files.front().bytes;
        type = *kind == ExportKind::Glb    ? "model/gltf-binary"
               : *kind == ExportKind::Json ? "application/json"
                                           : "application/octet-stream";
    }
    response.status = 200;
    response.set_header("Content-Disposition", "attachment; filename=\"" + name + "\"");
    response.set_header("Tolvo-Build", build->info.dump(-1, ' ', true, Json::error_handler_t::replace));
    response.set_content(bytes, type.c_str());
}

void StudioServer::Leaf(const httplib::Request& request, httplib::Response& response)
{
    if (request.body.size() > kLeafBodyLimit)
        throw Refusal{413, "a leaf file may have at most " + std::to_string(kLeafBodyLimit) + " bytes"};
    // Without ?name= the name becomes "leaf", which has no extension and is refused just below.
    const std::string name = ShownName(request.has_param("name") ? request.get_param_value("name") : "");
    const std::string ext = host::AsciiLower(host::Utf8FromPath(host::PathFromUtf8(name).extension()));
    if (ext != ".obj" && ext != ".json")
        throw Refusal{400,
                      "a leaf is an .obj or a .json file; name it with ?name=FILE.obj or ?name=FILE.json, not '" + name + "'"};
    if (request.body.empty()) throw Refusal{400, name + ": the file is empty"};

    // Uploads run on several threads at once; the atomic count gives each its own file,
    // upload-1.obj, upload-2.json and so on. Only the checked extension comes from the user's
    // name.
    static std::atomic<uint64_t> uploads{0};
    const fs::path path = host::PathFromUtf8(scratch_) / ("upload-" + std::to_string(++uploads) + ext);
    {
        // The end of this block closes the file and so writes out its buffer, before the reader
        // opens it by path.
        std::ofstream out(path, std::ios::binary);
        out.write(request.body.data(), static_cast<std::streamsize>(request.body.size()));
        if (!out) throw Refusal{500, "cannot keep the uploaded file in " + scratch_};
    }
    std::shared_ptr<const host::io::LeafShape> shape;
    try {
        shape = std::make_shared<const host::io::LeafShape>(tolvo_cli::ReadLeafShape(host::Utf8FromPath(path)));
    } catch (const tolvo_cli::CliError& e) {
        std::error_code ec;
        fs::remove(path, ec);
        std::string message = e.what();
        // The reader names the scratch file in its message; the user knows only the name they
        // uploaded.
        Replace(message, host::Utf8FromPath(path), name);
        throw Refusal{400, message};
    }
    std::error_code ec;
    fs::remove(path, ec);

    StoredLeaf leaf{LeafId(request.body, name), name, shape};
    {
        std::lock_guard lock(leaves_mutex_);
        // An entry with the same ID is taken out first and added again at the end, which makes it
        // the newest. It also keeps a repeated upload from pushing out another leaf: 8 held, 7
        // after the removal, 8 again.
        leaves_.erase(std::remove_if(leaves_.begin(), leaves_.end(), [&](const StoredLeaf& l) { return l.id == leaf.id; }),
                      leaves_.end());
        // The front is the oldest. Builds that name its ID from now on get a 404 that asks for a
        // new upload.
        if (leaves_.size() >= kLeavesKept) leaves_.erase(leaves_.begin());
        leaves_.push_back(leaf);
    }
    Answer(response, 200,
           Json{{"leaf", leaf.id}, {"name", name}, {"points", shape->points.size()}, {"polygons", shape->polygons.size()}});
}

// Echoes the settings as parsed, without growing a tree. A setting without a value is given as
// null. The whole body is checked, so an unknown leaf ID is refused here too.
void StudioServer::Values(const httplib::Request& request, httplib::Response& response)
{
    std::string client;
    const TreeRequest tree = ParseTreeRequest(request, &client);
    auto values = Json::object();
    for (const tolvo_cli::Setting& s : tree.settings)
        values[s.parameter->name] = s.value ? tolvo_cli::ValueJson(*s.value) : Json(nullptr);
    Answer(response, 200, Json{{"values", std::move(values)}});
}

void StudioServer::Preset(const httplib::Request& request, httplib::Response& response)
{
    // Group 1 of the route's pattern is the name; group 0 would be the whole path.
    const std::string name = request.matches.size() > 1 ? std::string(request.matches[1]) : std::string();
    const tolvo_cli::Preset* preset = gallery_.Find(name);
    if (preset == nullptr) throw Refusal{404, gallery_.NotFound(name)};
    Json values = gallery_.Values(*preset);
    // Stays null if the preset has no leaf, a form that ParseTreeRequest accepts as well, so the
    // page can send the answer's ID or null back in a build.
    Json leaf;
    if (const auto shape = gallery_.Leaf(*preset))
        leaf = {{"leaf", shape->id},
                {"name", shape->name},
                {"points", shape->shape->points.size()},
                {"polygons", shape->shape->polygons.size()}};
    Answer(response, 200,
           Json{{"name", preset->name},
                {"description", preset->description},
                {"values", std::move(values)},
                {"leaf", std::move(leaf)}});
}

// The path must equal a key of the table. The file's content is read on each request, so an edited
// file shows at the next load, while a file added later needs a restart.
void StudioServer::Static(const httplib::Request& request, httplib::Response& response)
{
    const auto found = files_.find(request.path);
    if (found == files_.end()) {
        Refuse(response, 404, "the studio has no file " + request.path);
        return;
    }
    const fs::path path = host::PathFromUtf8(found->second);
    if (path.extension() == ".html")
        response.set_header("Content-Security-Policy",
                            "default-src 'self'; script-src 'self' 'unsafe-inline'; style-src 'self' 'unsafe-inline'; "
                            "img-src 'self' data: blob:; connect-src 'self' blob:; frame-ancestors 'none'");
    response.set_content(ReadFile(path), ContentType(path));
}

} // namespace tolvo_studio
