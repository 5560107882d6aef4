/*
 * Reads QR codes from images with ZXing, and runs that reading on one background thread per
 * decoder. offer() copies a frame into the shared State under its mutex and wakes the worker. The
 * worker decodes the frame outside the lock, counts it, clears busy, and on the first text sets
 * found and posts the callback to the receiver's thread. The decoder, its worker and each posted
 * delivery all hold the State by shared_ptr, so a late delivery still has valid memory and only
 * needs to check alive.
 */
#include "platform/ui/QrFrameDecoder.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include <ZXing/ReadBarcode.h>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace platform::ui {

std::optional<std::string> decodeQrImage(const QImage& image) {
    if (image.isNull())
        return std::nullopt;
    // ZXing is given 8-bit luminance, so any input format is converted first. The row stride is
    // passed separately because Qt may pad each row beyond its width.
    QImage gray = image.convertToFormat(QImage::Format_Grayscale8);
    ZXing::ImageView view(gray.constBits(), gray.width(), gray.height(), ZXing::ImageFormat::Lum,
                          static_cast<int>(gray.bytesPerLine()));
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::QRCode);
    hints.setTryHarder(true);
    hints.setTryRotate(true);
    // TryHarder and TryRotate trade speed for finding codes that are small or turned; only the
    // text of the one result returned is used.
    auto result = ZXing::ReadBarcode(view, hints);
    if (!result.isValid())
        return std::nullopt;
    return result.text();
}

// Shared with the worker and with queued deliveries, so neither outlives what
// it touches: a delivery checks `alive` on the receiver's thread.
struct QrFrameDecoder::State {
    QPointer<QObject> receiver;
    Callback onText;
    mutable std::mutex mutex;
    std::condition_variable wake;
    std::optional<QImage> pending;
    bool busy{false};
    bool found{false};
    bool stopping{false};
    bool alive{true};
    int decoded{0};
    std::thread worker;
};

namespace {

void runWorker(const std::shared_ptr<QrFrameDecoder::State>& state) {
    for (;;) {
        QImage frame;
        {
            std::unique_lock lock(state->mutex);
            // The wait ends on shutdown or a new frame. stopping is checked first, so a frame
            // still pending at shutdown is dropped without being decoded.
            state->wake.wait(lock, [&] { return state->stopping || state->pending; });
            if (state->stopping)
                return;
            frame = std::move(*state->pending);
            state->pending.reset();
        }
        // Decoding runs without the lock, so offer() and wantsFrame() on other threads never wait
        // for it; meanwhile they see busy and skip frames.
        auto text = decodeQrImage(frame);
        std::lock_guard lock(state->mutex);
        // Every finished decode is counted, with or without a text, and busy is cleared so the
        // next offer() is taken.
        ++state->decoded;
        state->busy = false;
        if (!text || state->found || state->stopping)
            continue;
        // found is set before posting, so at most one text is delivered until reset(). If the
        // receiver is already gone, nothing is posted, but found still blocks further frames.
        state->found = true;
        if (QObject* receiver = state->receiver.data()) {
            QMetaObject::invokeMethod(
                receiver,
                [state, found = *text] {
                    {
                        // The lambda's copy of state keeps State alive until it runs. The lock is
                        // released before onText, so the callback may call back into the decoder
                        // without blocking on the mutex.
                        std::lock_guard alive(state->mutex);
                        if (!state->alive)
                            return;
                    }
                    state->onText(found);
                },
                Qt::QueuedConnection);
        }
    }
}

} // namespace

QrFrameDecoder::QrFrameDecoder(QObject* receiver, Callback onText) : m_state(std::make_shared<State>()) {
    m_state->receiver = receiver;
    m_state->onText = std::move(onText);
    // The thread starts last, after the receiver and callback it reads are stored.
    m_state->worker = std::thread(runWorker, m_state);
}

QrFrameDecoder::~QrFrameDecoder() {
    {
        // alive is cleared under the same mutex the deliveries check it with, so a delivery that
        // is queued but not yet run becomes a no-op.
        std::lock_guard lock(m_state->mutex);
        m_state->stopping = true;
        m_state->alive = false;
    }
    m_state->wake.notify_all();
    m_state->worker.join();
}

bool QrFrameDecoder::offer(const QImage& frame) {
    {
        std::lock_guard lock(m_state->mutex);
        if (m_state->busy || m_state->found || m_state->stopping)
            return false;
        // busy is set here rather than by the worker, so a second offer that arrives before the
        // worker wakes is refused.
        m_state->busy = true;
        m_state->pending = frame.copy(); // the camera may reuse the frame's memory
    }
    m_state->wake.notify_one();
    return true;
}

bool QrFrameDecoder::wantsFrame() const {
    std::lock_guard lock(m_state->mutex);
    return !m_state->busy && !m_state->found && !m_state->stopping;
}

void QrFrameDecoder::reset() {
    std::lock_guard lock(m_state->mutex);
    // Only found is cleared; a decode in flight keeps busy set until it ends.
    m_state->found = false;
}

int QrFrameDecoder::framesDecoded() const {
    std::lock_guard lock(m_state->mutex);
    return m_state->decoded;
}

} // namespace platform::ui
