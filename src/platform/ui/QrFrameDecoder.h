// Decodes camera frames for the scanner away from the UI thread. At most one
// frame is being decoded at any time; a frame offered meanwhile is dropped, so
// a fast camera never piles up work. The first text found is handed to the
// callback once, on the thread of the receiver object, until reset(). Nothing
// is delivered after the decoder or the receiver is gone.
//
//   QrFrameDecoder decoder(widget, [](const std::string& text) { ... });
//   decoder.offer(frame.toImage()); // from the camera's thread
#pragma once

#include <QImage>

#include <functional>
#include <memory>
#include <optional>
#include <string>

class QObject;

namespace platform::ui {

// The first QR code in an image, or none.
std::optional<std::string> decodeQrImage(const QImage& image);

class QrFrameDecoder {
public:
    using Callback = std::function<void(const std::string&)>;

    QrFrameDecoder(QObject* receiver, Callback onText);
    ~QrFrameDecoder(); // waits for a decode in flight
    QrFrameDecoder(const QrFrameDecoder&) = delete;
    QrFrameDecoder& operator=(const QrFrameDecoder&) = delete;

    // Any thread. False when the frame was dropped: a decode is in flight, or
    // a text was already found and reset() has not been called.
    bool offer(const QImage& frame);
    // True when offer() would take a frame now (saves converting one that
    // would be dropped).
    bool wantsFrame() const;
    // Lets the next text through again (the scanner was shown again).
    void reset();
    // Frames decoded so far, found or not.
    int framesDecoded() const;

    struct State;

private:
    std::shared_ptr<State> m_state;
};

} // namespace platform::ui
