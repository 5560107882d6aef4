/*
 * Implements the HTTP client on Qt networking. Asynchronous requests run on the main thread's
 * shared manager. start posts the send through performOnMain, and watch attaches a shared Transfer
 * that collects the body, enforces the size bound and arms the deadline. The reply's finished
 * signal then turns it into an HttpResponse through readReply and reports it once. Blocking
 * requests repeat send, watch and readReply with their own manager and loop on the calling thread,
 * and an atomic counter tracks both kinds.
 */
#include "platform/Http.h"

#include "platform/AtomicFile.h"
#include "platform/RunLoop.h"

#include <fmt/format.h>

#include <atomic>

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <atomic>
#include <mutex>

namespace platform {

namespace {

// Atomic because blocking requests on worker threads read these while the setters may run
// elsewhere.
std::atomic<double> g_defaultTimeout { 10.0 };
std::atomic<size_t> g_defaultBodyLimit { 4u << 20 };

QNetworkAccessManager& mainManager()
{
    // Made once and parented to the application object. Automatic reply deletion is off because
    // every path here deletes its reply itself.
    static QNetworkAccessManager* manager = [] {
        auto* m = new QNetworkAccessManager(QCoreApplication::instance());
        m->setAutoDeleteReplies(false);
        return m;
    }();
    return *manager;
}

QNetworkRequest makeRequest(const HttpRequestSpec& spec)
{
    QNetworkRequest request(QUrl(QString::fromStdString(spec.url)));
    for (auto& [name, value] : spec.headers)
        request.setRawHeader(QByteArray::fromStdString(name), QByteArray::fromStdString(value));
    if (!spec.formFields.empty() && !request.hasRawHeader("Content-Type"))
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
    // Qt's own time-out only measures idle time; Transfer keeps the deadline.
    request.setTransferTimeout(0);
    // Redirects are not followed, so a 3xx comes back as a finished answer with its own status.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    return request;
}

QByteArray requestBody(const HttpRequestSpec& spec)
{
    // Form fields win over a raw body when both are set.
    if (!spec.formFields.empty())
        return QByteArray::fromStdString(urlEncodeForm(spec.formFields));
    return QByteArray::fromStdString(spec.body);
}

QNetworkReply* send(QNetworkAccessManager& manager, const HttpRequestSpec& spec)
{
    auto request = makeRequest(spec);
    if (spec.method == "GET")
        return manager.get(request);
    if (spec.method == "POST")
        return manager.post(request, requestBody(spec));
    return manager.sendCustomRequest(request, QByteArray::fromStdString(spec.method), requestBody(spec));
}

// What arrives for one reply: the body, read straight into the string that is
// handed to the caller, and why the request was cut short, if it was.
struct Transfer {
    std::string body;
    size_t limit { 0 };
    double timeoutSeconds { 0 };
    bool tooLarge { false };
    bool timedOut { false };
};

void drain(QNetworkReply* reply, Transfer& transfer)
{
    if (transfer.tooLarge || transfer.timedOut)
        return;
    qint64 available = reply->bytesAvailable();
    if (available <= 0)
        return;
    // With a 4 MB limit (4194304 bytes), 4194000 bytes held and 500 available, the sum exceeds it.
    // The body is then freed and the reply aborted rather than kept partly.
    if (transfer.body.size() + static_cast<size_t>(available) > transfer.limit) {
        transfer.tooLarge = true;
        transfer.body.clear();
        transfer.body.shrink_to_fit();
        reply->abort();
        return;
    }
    size_t old = transfer.body.size();
    // Grows the string and reads into it directly, then shrinks to what read returned. A failed
    // read adds nothing.
    transfer.body.resize(old + static_cast<size_t>(available));
    qint64 n = reply->read(transfer.body.data() + old, available);
    transfer.body.resize(old + static_cast<size_t>(n > 0 ? n : 0));
}

// Reads the body as it arrives, refuses a body announced or grown past the
// bound, and aborts the reply when its deadline passes.
std::shared_ptr<Transfer> watch(QNetworkReply* reply, const HttpRequestSpec& spec)
{
    auto transfer = std::make_shared<Transfer>();
    transfer->limit = spec.maxBodyBytes > 0 ? spec.maxBodyBytes : g_defaultBodyLimit.load();
    transfer->timeoutSeconds = spec.timeoutSeconds < 0 ? g_defaultTimeout.load() : spec.timeoutSeconds;
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, t = transfer] {
        QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        // A Content-Length announced over the bound aborts before any body is read. A missing or
        // zero length leaves the check to drain.
        if (length.isValid() && length.toLongLong() > 0 && static_cast<qulonglong>(length.toLongLong()) > t->limit) {
            t->tooLarge = true;
            reply->abort();
        }
    });
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, t = transfer] { drain(reply, *t); });
    if (transfer->timeoutSeconds > 0) {
        // Parented to the reply and using it as the connection context, so the timer and its
        // handler go away with the reply.
        auto* deadline = new QTimer(reply);
        deadline->setSingleShot(true);
        QObject::connect(deadline, &QTimer::timeout, reply, [reply, t = transfer] {
            if (reply->isFinished())
                return;
            t->timedOut = true;
            reply->abort();
        });
        // QTimer takes int milliseconds, so the delay is capped at 2e9 ms. For example, 10 s gives
        // 10000 ms.
        deadline->start(static_cast<int>(std::min(transfer->timeoutSeconds * 1000.0, 2.0e9)));
    }
    return transfer;
}

HttpResponse readReply(QNetworkReply* reply, Transfer& transfer, const HttpRequestSpec& spec)
{
    // Picks up bytes that arrived after the last readyRead.
    drain(reply, transfer);
    HttpResponse response;
    // Checked before the status because the abort behind them would otherwise be reported as a
    // plain cancellation.
    if (transfer.tooLarge) {
        response.errorText = fmt::format("answer larger than {} bytes", transfer.limit);
        return response;
    }
    if (transfer.timedOut) {
        response.errorText = fmt::format("no complete answer within {} s", transfer.timeoutSeconds);
        return response;
    }
    QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Errors below 100 are the connection's (closed early, reset, refused):
    // a body cut short of its announced length arrives with a status but is
    // not an answer. HTTP statuses of 400 and more are answers with a body.
    const int networkError = static_cast<int>(reply->error());
    if (!status.isValid() || status.toInt() <= 0 || reply->error() == QNetworkReply::OperationCanceledError
        || (networkError > 0 && networkError < 100)) {
        response.errorText = reply->errorString().toStdString();
        return response;
    }
    response.finished = true;
    response.status = status.toInt();
    response.body = std::move(transfer.body);
    // Only a 200 answer is saved. The response stays finished whether or not the file write
    // succeeds.
    if (!spec.downloadPath.empty() && response.status == 200)
        writeFileAtomically(spec.downloadPath, response.body);
    return response;
}

} // namespace

double httpDefaultTimeout()
{
    return g_defaultTimeout;
}

void setHttpDefaultTimeout(double seconds)
{
    g_defaultTimeout = seconds;
}

size_t httpDefaultBodyLimit()
{
    return g_defaultBodyLimit;
}

void setHttpDefaultBodyLimit(size_t bytes)
{
    g_defaultBodyLimit = bytes > 0 ? bytes : 1;
}

namespace {
std::atomic<int> g_inFlight { 0 };

// Counts a request from the moment it goes out until its answer is read.
struct InFlight {
    // Rises on construction and falls on destruction, so every exit path of a request lowers the
    // count.
    InFlight() { ++g_inFlight; }
    ~InFlight() { --g_inFlight; }
    InFlight(const InFlight&) = delete;
    InFlight& operator=(const InFlight&) = delete;
};
} // namespace

int httpRequestsInFlight()
{
    return g_inFlight.load();
}

struct HttpRequest::Impl {
    Callbacks callbacks;
    QPointer<QNetworkReply> reply;
    // Keeps the request alive while its reply runs, even if the owner drops it. It is reset once
    // the request has reported.
    std::shared_ptr<HttpRequest> keepAlive; // held while running
    bool started { false };
    // Set before any finished or failed callback runs, so each request reports at most once.
    bool reported { false };
    bool cancelRequested { false };
};

std::shared_ptr<HttpRequest> HttpRequest::create(HttpRequestSpec spec, Callbacks callbacks)
{
    // The constructor is private, and start, cancel and detach rely on shared_from_this. Requests
    // are therefore only made here, already owned by a shared_ptr.
    return std::shared_ptr<HttpRequest>(new HttpRequest(std::move(spec), std::move(callbacks)));
}

HttpRequest::HttpRequest(HttpRequestSpec spec, Callbacks callbacks)
    : m_spec(std::move(spec))
    , m_impl(std::make_unique<Impl>())
{
    m_impl->callbacks = std::move(callbacks);
}

HttpRequest::~HttpRequest()
{
    if (m_impl->reply) {
        // Disconnected first so the abort does not run the finished handler, which keeps a raw
        // pointer to this object being destroyed.
        m_impl->reply->disconnect();
        m_impl->reply->abort();
        m_impl->reply->deleteLater();
    }
}

void HttpRequest::start()
{
    auto self = shared_from_this();
    // All state is touched on the main thread. The captured self keeps the request alive until
    // this runs.
    performOnMain([self] {
        auto& impl = *self->m_impl;
        if (impl.started)
            return;
        impl.started = true;
        impl.keepAlive = self;
        if (auto cb = impl.callbacks.started)
            cb(); // a copy: the owner may detach from inside its callback
        // A cancel that ran before this point reports failed with "cancelled" and drops keepAlive
        // without sending anything.
        if (impl.cancelRequested || impl.reported) {
            // cancelled before it went out: report once, send nothing
            if (!impl.reported) {
                impl.reported = true;
                HttpResponse response;
                response.errorText = "cancelled";
                if (auto cb = impl.callbacks.failed)
                    cb(response);
            }
            impl.keepAlive.reset();
            return;
        }
        QNetworkReply* reply = send(mainManager(), self->m_spec);
        impl.reply = reply;
        auto transfer = watch(reply, self->m_spec);
        // Held by the finished handler, which lives as long as the reply, so the in-flight count
        // drops when the reply is deleted.
        auto counted = std::make_shared<InFlight>();
        // Captures a raw pointer, not self, to avoid a reference cycle through the reply.
        // keepAlive keeps the pointer valid.
        QObject::connect(reply, &QNetworkReply::finished, reply, [raw = self.get(), reply, transfer, counted] {
            auto& impl = *raw->m_impl;
            auto keep = impl.keepAlive; // the callbacks may drop the owner's last reference
            HttpResponse response = readReply(reply, *transfer, raw->m_spec);
            reply->deleteLater();
            impl.reply = nullptr;
            if (!impl.reported) {
                impl.reported = true;
                auto cb = response.finished ? impl.callbacks.finished : impl.callbacks.failed;
                if (cb)
                    cb(response);
            }
            // The request may be destroyed when keep goes out of scope at the end of this handler.
            impl.keepAlive.reset();
        });
    });
}

void HttpRequest::cancel()
{
    auto self = shared_from_this();
    performOnMain([self] {
        auto& impl = *self->m_impl;
        // Before start, this flag makes start report failed without sending. After a report, it
        // changes nothing.
        impl.cancelRequested = true;
        if (impl.reply)
            impl.reply->abort(); // finishes with no status: reported as failed
    });
}

void HttpRequest::detach()
{
    auto self = shared_from_this();
    performOnMain([self] {
        // Callbacks are only read on the main thread, so the clear is posted there. On the main
        // thread they are also cleared at once, so a callback queued earlier finds them empty.
        self->m_impl->callbacks = {};
    });
    // Callbacks already queued on the main loop must not run either.
    if (isMainThread())
        m_impl->callbacks = {};
}

HttpResponse httpSendBlocking(const HttpRequestSpec& spec)
{
    // Each blocking request gets its own manager and loop on the calling
    // thread, so a worker never depends on the main loop being free.
    InFlight counted;
    // Manager and loop live on this stack, so a worker needs no main loop. The reply is deleted
    // before the manager goes out of scope.
    QNetworkAccessManager manager;
    QEventLoop loop;
    QNetworkReply* reply = send(manager, spec);
    auto transfer = watch(reply, spec);
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // The reply may have finished before the connection existed, and then the loop would never
    // quit.
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    HttpResponse response = readReply(reply, *transfer, spec);
    delete reply;
    return response;
}

void httpCloseIdleConnections()
{
    mainManager().clearConnectionCache();
}

std::string urlEncode(const std::string& text)
{
    return QUrl::toPercentEncoding(QString::fromStdString(text)).toStdString();
}

std::string urlEncodeForm(const HttpFields& fields)
{
    std::string out;
    // {{"a","1"},{"b","x y"}} gives "a=1&b=x%20y", and no fields give an empty string.
    for (auto& [name, value] : fields) {
        if (!out.empty())
            out += '&';
        out += urlEncode(name);
        out += '=';
        out += urlEncode(value);
    }
    return out;
}

} // namespace platform
