// libcurl multi interface, driven from the frame loop: no threads of our own.
#include <curl/curl.h>

#include <chrono>
#include <map>
#include <memory>
#include <mutex>

#include "platform/http/web_request.h"

namespace http {

namespace {

// State of one transfer. curl keeps raw pointers to it and to its body, so it must stay at one
// address until Release.
struct Easy {
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    std::string body;
    std::string reply;
    std::string statusLine;
    std::size_t maxReply = 0;  // 0: no limit
    // Tells our own stop in OnBody apart from other write errors.
    bool tooLarge = false;
};

// Called for each chunk that arrives, so it also limits replies that announce no length. With a
// limit of 100 and 90 bytes held, a chunk of 10 fits and one of 20 stops the transfer.
size_t OnBody(char* data, size_t size, size_t count, void* user) {
    auto* e = static_cast<Easy*>(user);
    const size_t n = size * count;
    if (e->maxReply > 0 && e->reply.size() + n > e->maxReply) {
        e->tooLarge = true;
        return 0;  // curl stops the transfer with a write error
    }
    e->reply.append(data, n);
    return n;
}

size_t OnHeader(char* data, size_t size, size_t count, void* user) {
    std::string_view line(data, size * count);
    if (line.starts_with("HTTP/")) {
        while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
        // After a redirect or "100 Continue" the last status line is the one that counts.
        static_cast<Easy*>(user)->statusLine = std::string(line);
    }
    // Any other count would make curl abort the transfer.
    return size * count;
}

std::string ErrorText(CURLcode code) {
    switch (code) {
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY:
            return "Cannot resolve destination host";
        case CURLE_COULDNT_CONNECT:
            return "Cannot connect to destination host";
        case CURLE_OPERATION_TIMEDOUT:
            return kTimeoutError;
        case CURLE_UNSUPPORTED_PROTOCOL:
        case CURLE_URL_MALFORMAT:
            return "Malformed URL";
        default:
            return curl_easy_strerror(code);
    }
}

// Start adds a transfer, Poll moves it on and reports its end, and WaitForActivity blocks until
// Poll is worth calling. The maps have no lock, so calls on one instance must not overlap.
class CurlTransport final : public Transport {
public:
    CurlTransport() {
        // Global setup belongs to the process, so the flag is shared by all instances.
        static std::once_flag once;
        std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
        m_Multi = curl_multi_init();
    }

    ~CurlTransport() override {
        // Easy handles must leave the multi handle before it is cleaned up. Unfinished requests
        // end without a callback.
        for (auto& [id, e] : m_Requests) Release(*e);
        curl_multi_cleanup(m_Multi);
    }

    void Start(std::uint64_t id, const OutgoingRequest& request) override {
        auto e = std::make_unique<Easy>();
        e->easy = curl_easy_init();
        // Copied because curl reads the body during later polls, when the caller's request may be
        // gone.
        e->body = request.body;
        e->maxReply = request.maxReplyBytes;
        CURL* c = e->easy;
        curl_easy_setopt(c, CURLOPT_URL, request.url.c_str());
        // Keeps curl from using signals for timeouts, which is a hazard in a process with several
        // threads.
        curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
        // Redirects are held to the same schemes, so a server can't send the transfer on to a file
        // URL.
        curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(c, CURLOPT_MAXREDIRS, 8L);
        // Covers the whole transfer, redirects included: 2.5 becomes 2500. curl takes 0 as no
        // limit.
        curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(request.timeoutSeconds * 1000));
        if (request.maxReplyBytes > 0) {
            // Refused before any byte when the announced length is over the limit.
            curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE,
                             static_cast<curl_off_t>(request.maxReplyBytes));
        }
        curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, OnBody);
        curl_easy_setopt(c, CURLOPT_WRITEDATA, e.get());
        curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, OnHeader);
        curl_easy_setopt(c, CURLOPT_HEADERDATA, e.get());
        curl_easy_setopt(c, CURLOPT_PRIVATE, e.get());
        if (request.method == "POST") {
            curl_easy_setopt(c, CURLOPT_POST, 1L);
            // An explicit size lets the body contain zero bytes; otherwise curl would measure it
            // as a C string.
            curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE,
                             static_cast<curl_off_t>(e->body.size()));
            curl_easy_setopt(c, CURLOPT_POSTFIELDS, e->body.data());
            // No "Expect: 100-continue" round trip on larger bodies.
            e->headers = curl_slist_append(e->headers, "Expect:");
        } else if (request.method != "GET") {
            curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, request.method.c_str());
        }
        for (const auto& [name, value] : request.headers) {
            const std::string line = name + ": " + value;
            // curl copies the line, so the temporary may go. The list itself isn't copied and must
            // outlive the transfer.
            e->headers = curl_slist_append(e->headers, line.c_str());
        }
        if (e->headers) curl_easy_setopt(c, CURLOPT_HTTPHEADER, e->headers);
        curl_multi_add_handle(m_Multi, c);
        // Taken before the move below empties e; the object's address stays the same.
        m_Ids[e.get()] = id;
        m_Requests[id] = std::move(e);
    }

    // An unknown or finished id is ignored, and a cancelled request never reaches the done
    // callback.
    void Cancel(std::uint64_t id) override {
        const auto it = m_Requests.find(id);
        if (it == m_Requests.end()) return;
        m_Ids.erase(it->second.get());
        Release(*it->second);
        m_Requests.erase(it);
    }

    void Poll(const std::function<void(std::uint64_t, TransportReply)>& done) override {
        if (m_Requests.empty()) return;
        int running = 0;
        curl_multi_perform(m_Multi, &running);
        int left = 0;
        while (CURLMsg* msg = curl_multi_info_read(m_Multi, &left)) {
            if (msg->msg != CURLMSG_DONE) continue;
            Easy* raw = nullptr;
            curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &raw);
            // Copied now, since the message is no longer valid once Release removes the handle.
            const CURLcode code = msg->data.result;
            const auto idIt = m_Ids.find(raw);
            if (idIt == m_Ids.end()) continue;
            const std::uint64_t id = idIt->second;
            TransportReply reply;
            // Only transport failures land here; a 404 is a completed transfer and is reported
            // with its status.
            if (code != CURLE_OK) {
                reply.networkError = true;
                reply.error = raw->tooLarge || code == CURLE_FILESIZE_EXCEEDED ? kReplyTooLargeError
                                                                               : ErrorText(code);
            } else {
                long status = 0;
                curl_easy_getinfo(raw->easy, CURLINFO_RESPONSE_CODE, &status);
                reply.status = status;
                reply.statusLine = raw->statusLine;
                reply.body = std::move(raw->reply);
            }
            // All traces of the request go before the callback, so done may call Start or Cancel.
            m_Ids.erase(idIt);
            Release(*raw);
            m_Requests.erase(id);
            done(id, std::move(reply));
        }
    }

    // False only when there is nothing to wait for. True means Poll is due, even if just the time
    // ran out.
    bool WaitForActivity(double seconds) override {
        if (m_Requests.empty()) return false;
        const double until = Now() + seconds;
        for (;;) {
            // Moves new and waiting transfers on; one that ends leaves a message for Poll().
            int running = 0;
            curl_multi_perform(m_Multi, &running);
            // With three requests and two still running, one has ended and waits for Poll.
            if (static_cast<std::size_t>(running) < m_Requests.size()) return true;
            const double left = until - Now();
            if (left <= 0) return true;
            // Wakes on socket activity, or sooner when curl's own timers are due.
            int ready = 0;
            // Rounded up, so 0.4 ms left waits 1 ms instead of spinning with a zero timeout.
            curl_multi_poll(m_Multi, nullptr, 0, static_cast<int>(left * 1000) + 1, &ready);
            if (ready > 0) {
                curl_multi_perform(m_Multi, &running);
                return true;
            }
        }
    }

    double Now() const override {
        using namespace std::chrono;
        // A steady clock isn't moved by changes to the system time; only differences between
        // readings have meaning.
        return duration<double>(steady_clock::now().time_since_epoch()).count();
    }

private:
    // The easy handle goes first because it still refers to the header list. Cleared pointers make
    // a second call harmless.
    void Release(Easy& e) {
        if (e.easy) {
            curl_multi_remove_handle(m_Multi, e.easy);
            curl_easy_cleanup(e.easy);
            e.easy = nullptr;
        }
        if (e.headers) {
            curl_slist_free_all(e.headers);
            e.headers = nullptr;
        }
    }

    CURLM* m_Multi = nullptr;
    std::map<std::uint64_t, std::unique_ptr<Easy>> m_Requests;
    std::map<Easy*, std::uint64_t> m_Ids;
};

}  // namespace

std::shared_ptr<Transport> MakeCurlTransport() {
    return std::make_shared<CurlTransport>();
}

}  // namespace http
