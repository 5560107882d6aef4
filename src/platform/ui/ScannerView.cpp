/*
 * Builds the modal scanner screen and sends every way of getting an image down one delivery path.
 * Image files, drops, pastes and the file chooser are decoded on the UI thread with decodeQrImage.
 * A camera, when enabled and present, feeds frames through CameraFeed to a QrFrameDecoder, and its
 * result arrives on the widget's thread. Every successful read ends in deliverText, which clears
 * the notice, asks for the chosen sound and tells the delegate. present() starts the camera and
 * dismiss() stops it; failed reads leave a notice on the label under the viewfinder.
 */
#include "platform/ui/ScannerView.h"

#include "platform/Log.h"
#include "platform/Paths.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/PhoneWindow.h"
#include "platform/ui/QrFrameDecoder.h"
#include "platform/ui/ViewPrivate.h"

#include <QCamera>
#include <QClipboard>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QMimeData>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QVideoFrame>
#include <QVideoSink>

#include <atomic>
#include <mutex>

namespace platform::ui {

namespace {

// Shared by all scanners and read only in startCamera(), so turning it off does not stop a camera
// that is already running.
std::atomic<bool> g_cameraEnabled{true};
const char* const kFileHint = "将二维码图片拖到此处，或点击下方按钮选择图片";
const char* const kCameraHint = "将二维码放入框内，即可自动扫描";

// A camera behind the viewfinder: its frames are painted as the preview and
// offered to the decoder, which reads them on its own thread.
struct CameraFeed {
    CameraFeed(const QCameraDevice& device, QObject* receiver, QrFrameDecoder::Callback onText)
        : camera(device) {
        // The decoder exists before the handler is connected and the camera starts, because the
        // handler uses it from the first frame.
        decoder = std::make_unique<QrFrameDecoder>(receiver, std::move(onText));
        session.setCamera(&camera);
        session.setVideoSink(&sink);
        // Frames arrive on the camera's thread; the handler only converts and
        // hands them over, so the UI thread never decodes.
        QObject::connect(
            &sink, &QVideoSink::videoFrameChanged, &sink,
            [this, receiver = QPointer<QObject>(receiver)](const QVideoFrame& frame) {
                // toImage() runs for every frame because the preview needs it even while the
                // decoder is busy. wantsFrame() only spares a call to offer(), which may still
                // refuse the frame.
                QImage image = frame.toImage();
                if (image.isNull())
                    return;
                if (decoder->wantsFrame())
                    decoder->offer(image);
                {
                    // paintContent reads preview from the UI thread through latestFrame(), so both
                    // sides hold mutex.
                    std::lock_guard lock(mutex);
                    preview = std::move(image);
                }
                // The repaint is queued to the widget's thread; the QPointer skips it once the
                // widget is gone.
                if (auto* widget = qobject_cast<QWidget*>(receiver.data()))
                    QMetaObject::invokeMethod(widget, qOverload<>(&QWidget::update), Qt::QueuedConnection);
            },
            Qt::DirectConnection);
        camera.start();
    }
    ~CameraFeed() {
        // Disconnecting first keeps the handler from running while the members are being
        // destroyed.
        QObject::disconnect(&sink, nullptr, nullptr, nullptr);
        camera.stop();
    }

    QImage latestFrame() {
        std::lock_guard lock(mutex);
        // Returns a copy taken under the lock, so the caller paints without holding it.
        return preview;
    }

    QMediaCaptureSession session;
    QCamera camera;
    QVideoSink sink;
    std::mutex mutex;
    QImage preview;
    std::unique_ptr<QrFrameDecoder> decoder; // last: stops first
};

} // namespace

struct ScannerView::Data : View::Impl {
    ScannerViewDelegate* delegate{nullptr};
    std::vector<ScannerReader> readers{ScannerReader::QRCode};
    std::string soundName;
    std::string soundType;
    bool presented{false};
    // Counts sounds that deliverText asked for, whether or not a player was found.
    int sounds{0};
    std::shared_ptr<Label> notice;
    std::shared_ptr<Label> hint;
    std::unique_ptr<CameraFeed> camera;
    ViewWidget* makeWidget() override;
};

namespace {

// What a read does wherever the image came from: the sound, then the delegate.
void deliverText(ScannerView& scanner, ScannerView::Data& data, const std::string& text);

}

namespace {

class ScannerWidget : public ViewWidget {
public:
    explicit ScannerWidget(ScannerView::Data* data) : ViewWidget(data) {
        setAcceptDrops(true);
        setFocusPolicy(Qt::StrongFocus);
    }

protected:
    void paintContent(QPainter& painter) override {
        auto* data = static_cast<ScannerView::Data*>(m_impl);
        if (data && data->camera) {
            QImage frame = data->camera->latestFrame();
            if (!frame.isNull()) {
                // Fill the scanner with the camera's picture, cut to its shape.
                QRectF target(rect());
                // Expanding scale covers the whole widget and centres the overflow. A 640x480
                // frame in a 320x460 widget becomes about 613x460, placed at x about -147, so both
                // sides are cut off.
                QSizeF size = QSizeF(frame.size()).scaled(target.size(), Qt::KeepAspectRatioByExpanding);
                QRectF placed((target.width() - size.width()) / 2, (target.height() - size.height()) / 2,
                              size.width(), size.height());
                painter.drawImage(placed, frame);
            }
        }
        // The viewfinder: a square with bright corners.
        const QRectF finder(50, 80, 220, 220);
        painter.fillRect(finder, QColor(255, 255, 255, 25));
        QPen pen(QColor(80, 220, 90));
        pen.setWidthF(4);
        painter.setPen(pen);
        const double c = 24;
        // Each corner gets two 24-point arms. sx and sy set their direction so every arm runs
        // along an edge into the square; the bottom-right corner, for example, draws left and up.
        const QPointF corners[4] = {finder.topLeft(), finder.topRight(), finder.bottomRight(),
                                    finder.bottomLeft()};
        const double sx[4] = {1, -1, -1, 1};
        const double sy[4] = {1, 1, -1, -1};
        for (int i = 0; i < 4; ++i) {
            painter.drawLine(corners[i], corners[i] + QPointF(sx[i] * c, 0));
            painter.drawLine(corners[i], corners[i] + QPointF(0, sy[i] * c));
        }
        QPen line(QColor(80, 220, 90, 160));
        line.setWidthF(2);
        painter.setPen(line);
        // A fixed scan line across the middle, inset 10 points from each side.
        painter.drawLine(QPointF(finder.left() + 10, finder.center().y()),
                         QPointF(finder.right() - 10, finder.center().y()));
    }

    void dragEnterEvent(QDragEnterEvent* event) override {
        // Only drags that carry URLs are accepted; whether the first URL is a local file is
        // checked on drop.
        if (event->mimeData()->hasUrls())
            event->acceptProposedAction();
    }

    void dropEvent(QDropEvent* event) override {
        if (!m_impl)
            return;
        auto urls = event->mimeData()->urls();
        // Only the first URL is read, and only when it is a local file.
        if (urls.isEmpty() || !urls.first().isLocalFile())
            return;
        event->acceptProposedAction();
        auto keep = retainView(m_impl->owner);
        static_cast<ScannerView*>(m_impl->owner)->scanImageFile(fromQString(urls.first().toLocalFile()));
    }

    // A picture pasted from the clipboard, or a copied image file.
    void keyPressEvent(QKeyEvent* event) override {
        // Keys other than the paste shortcut go to the base class.
        if (!m_impl || !event->matches(QKeySequence::Paste)) {
            ViewWidget::keyPressEvent(event);
            return;
        }
        event->accept();
        auto keep = retainView(m_impl->owner);
        auto& scanner = *static_cast<ScannerView*>(m_impl->owner);
        const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
        // A copied file is preferred over any image data on the clipboard.
        if (mime && mime->hasUrls() && !mime->urls().isEmpty() && mime->urls().first().isLocalFile()) {
            scanner.scanImageFile(fromQString(mime->urls().first().toLocalFile()));
            return;
        }
        QImage image = QGuiApplication::clipboard()->image();
        auto* data = static_cast<ScannerView::Data*>(m_impl);
        // A null image means the clipboard held no picture and gets its own notice; otherwise the
        // picture had no readable code.
        if (auto text = decodeQrImage(image))
            deliverText(scanner, *data, *text);
        else
            data->notice->setText(image.isNull() ? "剪贴板中没有图片" : "图片中没有可识别的二维码");
    }
};

void playSound(const std::string& file) {
    // A missing sound file means no attempt to play it. startDetached does not wait for the sound
    // to finish, and only play is given -q.
    if (!fileExists(file))
        return;
    // The first player found on the machine; none means silence.
    for (const char* player : {"paplay", "play", "afplay"}) {
        QString program = QStandardPaths::findExecutable(player);
        if (program.isEmpty())
            continue;
        QStringList args{toQString(file)};
        if (QString(player) == "play")
            args << "-q";
        QProcess::startDetached(program, args);
        return;
    }
}

void deliverText(ScannerView& scanner, ScannerView::Data& data, const std::string& text) {
    auto keep = retainView(&scanner);
    data.notice->setText({});
    if (!data.soundName.empty()) {
        // The count rises before the player search, so soundsPlayed() also counts sounds that a
        // machine without a player stays silent for.
        ++data.sounds;
        // The resource name is name.type; beep-beep and aiff give beep-beep.aiff.
        playSound(resourcePath(data.soundName + "." + data.soundType));
    }
    logf("scanned: {}", text);
    // The delegate is called last, after everything the scanner does itself for this read.
    if (data.delegate)
        data.delegate->scannerDidReadResult(scanner, text);
}

} // namespace

ViewWidget* ScannerView::Data::makeWidget() {
    return new ScannerWidget(this);
}

std::shared_ptr<ScannerView> ScannerView::create(ScannerViewDelegate* delegate, bool showsCancelButton) {
    return std::make_shared<ScannerView>(delegate, showsCancelButton);
}

ScannerView::ScannerView(ScannerViewDelegate* delegate, bool showsCancelButton)
    : View(std::make_unique<Data>(),
           {0, PhoneWindow::kStatusBarHeight, PhoneWindow::kWidth, PhoneWindow::kScreenHeight}) {
    d()->delegate = delegate;
    setBackgroundColor(Color::rgb(20, 22, 26));
    // Touches do not reach the screen under the scanner.
    addTapHandler(1, [](Point) {});

    auto title = Label::create({0, 20, 320, 30});
    title->setText("扫描二维码");
    title->setFont(Font::boldSystemFont(20));
    title->setTextColor(Color::white());
    title->setTextAlignment(TextAlignment::Center);
    addSubview(title);

    d()->hint = Label::create({60, 150, 200, 80});
    d()->hint->setText(kFileHint);
    d()->hint->setNumberOfLines(0);
    d()->hint->setFont(Font::systemFont(14));
    d()->hint->setTextColor(Color::lightGray());
    d()->hint->setTextAlignment(TextAlignment::Center);
    addSubview(d()->hint);

    d()->notice = Label::create({10, 306, 300, 24});
    d()->notice->setFont(Font::systemFont(14));
    d()->notice->setTextColor(Color::rgb(255, 120, 100));
    d()->notice->setTextAlignment(TextAlignment::Center);
    addSubview(d()->notice);

    auto choose = Button::create({60, 340, 200, 40}, ButtonType::RoundedRect);
    choose->setTitle("选择图片");
    choose->setAction([this] { chooseImage(); });
    addSubview(choose);

    if (showsCancelButton) {
        auto cancelButton = Button::create({60, 392, 200, 40});
        cancelButton->setTitle("取消");
        cancelButton->titleLabel()->setFont(Font::boldSystemFont(16));
        cancelButton->setBackgroundColor(Color::rgb(70, 70, 78));
        cancelButton->setCornerRadius(8);
        cancelButton->setAction([this] { cancel(); });
        addSubview(cancelButton);
    }
}

ScannerView::~ScannerView() {
    // The camera goes first, so its decoder thread is joined and frames stop before the rest of
    // Data, which the callback captures, is destroyed.
    d()->camera.reset();
}

void ScannerView::setCameraEnabled(bool enabled) {
    g_cameraEnabled = enabled;
}

bool ScannerView::isCameraEnabled() {
    return g_cameraEnabled;
}

bool ScannerView::isCameraRunning() const {
    return d()->camera != nullptr;
}

void ScannerView::startCamera() {
    // Does nothing while a camera already runs or while cameras are turned off for all scanners.
    if (d()->camera || !g_cameraEnabled)
        return;
    const auto inputs = QMediaDevices::videoInputs();
    if (inputs.isEmpty())
        return; // no camera: the rider chooses, drops or pastes a picture
    // The widget must exist before CameraFeed is built, because it receives the decoded text and
    // the repaint requests.
    d()->ensureWidget();
    auto* data = d();
    data->camera = std::make_unique<CameraFeed>(QMediaDevices::defaultVideoInput(), data->widget.data(),
                                                [this, data](const std::string& text) {
                                                    // Text decoded after dismissal is dropped here. This
                                                    // catches a delivery that was already queued when
                                                    // dismiss() stopped the camera.
                                                    if (data->presented)
                                                        deliverText(*this, *data, text);
                                                });
    // A device that is listed but not available is released at once, and the file hint stays.
    if (!data->camera->camera.isAvailable()) {
        data->camera.reset();
        return;
    }
    data->hint->setText(kCameraHint);
}

void ScannerView::stopCamera() {
    d()->camera.reset();
    d()->hint->setText(kFileHint);
}

ScannerView::Data* ScannerView::d() const {
    return static_cast<Data*>(impl());
}

void ScannerView::setDelegate(ScannerViewDelegate* delegate) {
    d()->delegate = delegate;
}

void ScannerView::setReaders(const std::vector<ScannerReader>& readers) {
    d()->readers = readers;
}

void ScannerView::setSoundToPlay(const std::string& name, const std::string& type) {
    d()->soundName = name;
    d()->soundType = type;
}

void ScannerView::present(bool animated) {
    // A second present() while the scanner is shown is ignored.
    if (d()->presented)
        return;
    // presented is set before the camera starts, so camera text can be delivered from the first
    // frame.
    d()->presented = true;
    d()->notice->setText({});
    PhoneWindow::instance().presentModal(std::static_pointer_cast<View>(shared_from_this()), animated);
    startCamera();
    // Focus lets the paste shortcut reach keyPressEvent.
    if (d()->widget)
        d()->widget->setFocus();
}

void ScannerView::dismiss(bool animated) {
    if (!d()->presented)
        return;
    d()->presented = false;
    // The camera stops before the modal goes away, so no frame is read for a scanner that is no
    // longer shown.
    stopCamera();
    PhoneWindow::instance().dismissModal(std::static_pointer_cast<View>(shared_from_this()), animated);
}

bool ScannerView::isPresented() const {
    return d()->presented;
}

std::optional<std::string> ScannerView::decodeQrCode(const std::string& imagePath) {
    // A path that cannot be loaded gives a null QImage, which decodes to none.
    return decodeQrImage(QImage(toQString(imagePath)));
}

bool ScannerView::scanImageFile(const std::string& path) {
    auto keep = retainView(this);
    auto text = decodeQrCode(path);
    if (!text) {
        // Only existence is checked here, so an existing file that is not a readable image also
        // gets the no-code notice.
        d()->notice->setText(fileExists(path) ? "图片中没有可识别的二维码" : "无法打开图片");
        return false;
    }
    deliverText(*this, *d(), *text);
    return true;
}

void ScannerView::cancel() {
    auto keep = retainView(this);
    if (d()->delegate)
        d()->delegate->scannerDidCancel(*this);
}

void ScannerView::chooseImage() {
    auto keep = retainView(this);
    QString file = QFileDialog::getOpenFileName(nullptr, "选择二维码图片", QString(),
                                                "图片 (*.png *.jpg *.jpeg *.bmp *.gif)");
    // An empty name means the chooser was cancelled: nothing is scanned and the notice stays as it
    // was.
    if (!file.isEmpty())
        scanImageFile(fromQString(file));
}

std::string ScannerView::notice() const {
    return d()->notice->text();
}

int ScannerView::soundsPlayed() const {
    return d()->sounds;
}

} // namespace platform::ui
