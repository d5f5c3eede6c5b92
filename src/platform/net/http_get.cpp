#include "platform/net/http_get.h"

#include <curl/curl.h>
#include <dlfcn.h>

#include <chrono>
#include <cmath>
#include <future>
#include <mutex>

#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/os/read_file.h"

namespace engine {
namespace {

// libcurl, opened at run time: the library and the ones it brings cost the
// dynamic loader milliseconds, which a process start would otherwise spend
// before main. It is opened on a thread of its own once the first frame is
// out (a load beside the start-up slows it as much as a load in it) or when
// a transfer wants it sooner; a transfer's worker waits for it, the main
// thread only when a world goes (so a load never outlives every world).
struct Curl {
    std::string problem;  // empty once every entry point below is found
    CURLcode (*global_init)(long) = nullptr;
    CURL* (*easy_init)() = nullptr;
    CURLcode (*easy_setopt)(CURL*, CURLoption, ...) = nullptr;
    CURLcode (*easy_perform)(CURL*) = nullptr;
    CURLcode (*easy_getinfo)(CURL*, CURLINFO, ...) = nullptr;
    void (*easy_cleanup)(CURL*) = nullptr;
    const char* (*easy_strerror)(CURLcode) = nullptr;
};

template <class F>
bool find_symbol(void* library, const char* name, F& entry) {
    entry = reinterpret_cast<F>(dlsym(library, name));
    return entry != nullptr;
}

Curl open_curl() {
    Curl curl;
    // The library is never closed: it stays for the life of the process.
    void* library = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        const char* why = dlerror();
        curl.problem = std::string("cannot load libcurl: ") + (why ? why : "not found");
        return curl;
    }
    if (!find_symbol(library, "curl_global_init", curl.global_init) ||
        !find_symbol(library, "curl_easy_init", curl.easy_init) ||
        !find_symbol(library, "curl_easy_setopt", curl.easy_setopt) ||
        !find_symbol(library, "curl_easy_perform", curl.easy_perform) ||
        !find_symbol(library, "curl_easy_getinfo", curl.easy_getinfo) ||
        !find_symbol(library, "curl_easy_cleanup", curl.easy_cleanup) ||
        !find_symbol(library, "curl_easy_strerror", curl.easy_strerror)) {
        curl.problem = "cannot load libcurl: an entry point is missing";
        return curl;
    }
    // Once, before any transfer: transfers wait for this load to finish.
    if (curl.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
        curl.problem = "cannot load libcurl: its set-up failed";
    }
    return curl;
}

std::once_flag curl_started;
std::shared_future<Curl> curl_future;  // set once, under curl_started
std::atomic<bool> curl_begun{false};

// Starts the load on first call; later calls return the same future.
const std::shared_future<Curl>& curl_loading() {
    std::call_once(curl_started, [] {
        curl_future = std::async(std::launch::async, open_curl).share();
        curl_begun = true;
    });
    return curl_future;
}

// Frames handed over by any world so far; the load begins after the first.
std::atomic<long> frames_delivered{0};

struct Transfer {
    std::string body;
    std::size_t max_body = 0;
    const std::atomic<bool>* cancel = nullptr;
    std::weak_ptr<HttpRequest> request;  // expired: its last holder let go
};

std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
    auto& transfer = *static_cast<Transfer*>(user);
    const std::size_t bytes = size * count;
    const std::size_t room = transfer.max_body - std::min(transfer.max_body, transfer.body.size());
    transfer.body.append(data, std::min(bytes, room));
    return bytes;
}

// A non-zero answer makes curl abort with CURLE_ABORTED_BY_CALLBACK.
int on_progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    const auto& transfer = *static_cast<Transfer*>(user);
    return transfer.cancel->load() || transfer.request.expired() ? 1 : 0;
}

long milliseconds(float seconds) { return std::lround(static_cast<double>(seconds) * 1000.0); }

// The cancel flag reaches a transfer through the progress callback, which
// libcurl calls at least once a second while it connects, shakes hands or
// waits for data; this is time enough for every worker to see it. A worker
// still busy after it is stuck outside libcurl's loop (where no flag can
// reach it) and is left behind rather than waited for.
constexpr auto kStopWait = std::chrono::milliseconds(2500);
constexpr std::size_t kMaxCaFileBytes = std::size_t{4} << 20;

}  // namespace

Net::~Net() {
    shared_->cancel = true;
    const auto give_up = std::chrono::steady_clock::now() + kStopWait;
    std::size_t left = 0;
    for (Worker& worker : workers_) {
        while (!worker.ended->load() && std::chrono::steady_clock::now() < give_up) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        if (worker.ended->load()) {
            worker.thread.join();
        } else {
            worker.thread.detach();
            ++left;
        }
    }
    if (left > 0) {
        log::write("HTTP: " + std::to_string(left) +
                   " GET thread(s) did not stop in time and were left to end on their own");
    }
    // A load still under way would race the libraries' own clean-up at exit.
    if (curl_begun) curl_loading().wait();
}

void Net::start_transfer(const std::shared_ptr<HttpRequest>& request) {
    auto ended = std::make_shared<std::atomic<bool>>(false);
    // The worker keeps no hold on the request, so letting go of it cancels the transfer.
    workers_.push_back(
        {ended, std::thread([request = std::weak_ptr<HttpRequest>(request), url = request->url(),
                             config = config_, shared = shared_, ended] {
             run_transfer(request, url, config, *shared);
             *ended = true;
         })});
}

void Net::run_transfer(const std::weak_ptr<HttpRequest>& request, const std::string& url,
                       const NetConfig& config, Shared& shared) {
    // Read here, not by OpenSSL: the reader refuses a FIFO or a device
    // instead of blocking on it.
    FileRead ca;
    if (!config.ca_file.empty()) {
        ca = read_file(config.ca_file, kMaxCaFileBytes);
        if (ca.status != FileRead::Status::kOk) {
            finish(shared,
                   {request,
                    "cannot read the certificate file " + config.ca_file + " (" + ca.error + ")",
                    0,
                    {}});
            return;
        }
    }
    const Curl& api = curl_loading().get();
    if (!api.problem.empty()) {
        finish(shared, {request, api.problem, 0, {}});
        return;
    }
    CURL* curl = api.easy_init();
    if (!curl) {
        finish(shared, {request, "cannot start a transfer", 0, {}});
        return;
    }
    Transfer transfer;
    transfer.max_body = config.max_body_bytes;
    transfer.cancel = &shared.cancel;
    transfer.request = request;
    char error_text[CURL_ERROR_SIZE] = {};
    api.easy_setopt(curl, CURLOPT_URL, url.c_str());
    api.easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https");
    api.easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    api.easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    api.easy_setopt(curl, CURLOPT_MAXREDIRS, static_cast<long>(config.max_redirects));
    api.easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    api.easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_blob ca_blob{ca.text.data(), ca.text.size(), CURL_BLOB_NOCOPY};  // outlives the handle
    if (!config.ca_file.empty()) api.easy_setopt(curl, CURLOPT_CAINFO_BLOB, &ca_blob);
    api.easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    api.easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, milliseconds(config.connect_timeout));
    api.easy_setopt(curl, CURLOPT_TIMEOUT_MS, milliseconds(config.total_timeout));
    api.easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
    api.easy_setopt(curl, CURLOPT_ERRORBUFFER, error_text);
    api.easy_setopt(curl, CURLOPT_WRITEFUNCTION, on_body);
    api.easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    api.easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    api.easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, on_progress);
    api.easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);

    const CURLcode code = api.easy_perform(curl);
    long status = 0;
    api.easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    api.easy_cleanup(curl);
    std::string error;
    if (code != CURLE_OK) error = error_text[0] ? error_text : api.easy_strerror(code);
    finish(shared, {request, std::move(error), status, std::move(transfer.body)});
}

void Net::finish(Shared& shared, Finished finished) {
    if (finished.error.empty() && finished.status == 0) finished.error = "no answer";
    std::lock_guard lock(shared.mutex);
    shared.finished.push_back(std::move(finished));
}

void Net::finish(Finished finished) { finish(*shared_, std::move(finished)); }

void Net::reap_workers() {
    std::erase_if(workers_, [](Worker& worker) {
        if (!worker.ended->load()) return false;
        worker.thread.join();  // it has returned, or is about to
        return true;
    });
}

void Net::deliver_completed() {
    if (frames_delivered.fetch_add(1) == 1) curl_loading();
    std::vector<Finished> ready;
    {
        std::lock_guard lock(shared_->mutex);
        ready.swap(shared_->finished);
    }
    hand_over(ready);
    reap_workers();
}

}  // namespace engine
