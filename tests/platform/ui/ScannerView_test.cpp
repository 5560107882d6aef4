/*
 * Tests the QR scanner screen and the frame decoder behind it, using PNG codes written by the
 * qrencode command. A scanner reports what it reads to the Root delegate, which closes it at once;
 * a cancel closes it with animation. Images with no code, or that cannot be opened, leave a notice
 * and reach no delegate. The decoder takes frames from a camera thread and drops them while one is
 * being read. It delivers each found text once, on its receiver's thread, and then takes nothing
 * until reset.
 */
#include "platform/Paths.h"
#include "platform/ui/QrFrameDecoder.h"
#include "platform/ui/ScannerView.h"
#include "platform/ui/TestDriver.h"

#include <QObject>
#include <QPainter>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <thread>

using namespace platform::ui;

namespace {

// The root screen's side of scanning: close the scanner, keep the text.
struct Root : ScannerViewDelegate {
    // Kept in delivery order; the tests compare it with a one-element vector, so a second delivery
    // of the same code fails them.
    std::vector<std::string> results;
    int cancels{0};
    void scannerDidReadResult(ScannerView& scanner, const std::string& text) override {
        // Closing without animation lets the test find the scanner out of the view tree straight
        // after scanImage returns.
        scanner.dismiss(false);
        results.push_back(text);
    }
    void scannerDidCancel(ScannerView& scanner) override {
        ++cancels;
        // Animated, so the scanner leaves its superview only after the test advances time.
        scanner.dismiss(true);
    }
};

std::string makeCode(const std::string& name, const std::string& text) {
    // Each name gives a fixed path under the documents directory, so a later run writes over the
    // earlier file.
    const std::string file = platform::documentsPath(name);
    const std::string command = "qrencode -o '" + file + "' '" + text + "'";
    // A non-zero exit only records a failure; the path is still returned, and the reads that
    // follow then fail too.
    EXPECT_EQ(std::system(command.c_str()), 0);
    return file;
}

} // namespace

TEST(ScannerViewTest, DecodesACodeMadeByQrencode) {
    TestDriver driver;
    Root root;
    const std::string text = "http://tansu.cn/00S011234567";
    const auto file = makeCode("shop-code.png", text);
    EXPECT_EQ(ScannerView::decodeQrCode(file), text);

    auto scanner = ScannerView::create(&root);
    scanner->setReaders({ScannerReader::QRCode});
    scanner->setSoundToPlay("beep-beep", "aiff");
    scanner->present(true);
    // Lets the presenting animation finish before the frame is compared.
    driver.advance(0.4);
    EXPECT_EQ(scanner->frame(), (Rect{0, 20, 320, 460}));
    EXPECT_TRUE(driver.findByText("取消"));

    // True when a code was read; the delegate runs within this call, since results are checked
    // right after it.
    EXPECT_TRUE(driver.scanImage(file));
    EXPECT_EQ(root.results, std::vector<std::string>{text});
    // One sound per successful read.
    EXPECT_EQ(scanner->soundsPlayed(), 1);
    EXPECT_FALSE(scanner->isPresented());
    EXPECT_EQ(scanner->superview(), nullptr); // closed without animation
}

TEST(ScannerViewTest, ImageWithoutCodeShowsANoticeAndCancelReachesTheDelegate) {
    TestDriver driver;
    Root root;
    auto scanner = ScannerView::create(&root);
    scanner->present(false);

    const std::string blank = platform::documentsPath("blank.png");
    // Captures the screen, which at this point shows only the scanner, so the picture holds no
    // code.
    ASSERT_TRUE(driver.screenshot(blank)); // the scanner itself: no code in it
    EXPECT_FALSE(driver.scanImage(blank));
    // The notice tells "no code in the image" (here) apart from "could not open the image"
    // (below).
    EXPECT_EQ(scanner->notice(), "图片中没有可识别的二维码");
    EXPECT_FALSE(driver.scanImage(platform::documentsPath("missing.png")));
    EXPECT_EQ(scanner->notice(), "无法打开图片");
    EXPECT_TRUE(root.results.empty());
    // No code gives nullopt, not an empty string.
    EXPECT_EQ(ScannerView::decodeQrCode(blank), std::nullopt);

    EXPECT_TRUE(driver.tapText("取消"));
    EXPECT_EQ(root.cancels, 1);
    // Reported as closed at once, though the view stays in place until the closing animation ends.
    EXPECT_FALSE(scanner->isPresented());
    driver.advance(0.4);
    EXPECT_EQ(scanner->superview(), nullptr);
    // A closed scanner no longer accepts images.
    EXPECT_FALSE(driver.scanImage(blank));
}

namespace {

// Camera frames: the printed code drawn at an offset on a larger grey picture,
// as a camera sees it.
QImage cameraFrame(const std::string& codeFile) {
    // The 240×240 code is drawn at (200, 120), so it ends at (440, 360), wholly inside the 640×480
    // frame.
    QImage frame(640, 480, QImage::Format_RGB32);
    frame.fill(QColor(128, 128, 128));
    if (!codeFile.empty()) {
        QImage code(QString::fromStdString(codeFile));
        QPainter painter(&frame);
        painter.drawImage(QRect(200, 120, 240, 240), code);
    }
    return frame;
}

} // namespace

TEST(QrFrameDecoderTest, FramesFromAnotherThreadAreReadOnceOffTheUiThread) {
    TestDriver driver;
    const std::string text = "http://tansu.cn/00S001010006";
    const QImage withCode = cameraFrame(makeCode("frame-code.png", text));
    const QImage empty = cameraFrame("");

    QObject receiver;
    std::vector<std::string> read;
    std::vector<bool> onUiThread;
    // Records the text and whether the call ran on the receiver's thread.
    QrFrameDecoder decoder(&receiver, [&](const std::string& found) {
        read.push_back(found);
        onUiThread.push_back(QThread::currentThread() == receiver.thread());
    });

    // A camera's thread offers frames as fast as it makes them: while one is
    // being read, the next is dropped rather than queued.
    std::atomic<int> taken{0};
    std::atomic<bool> stop{false};
    std::thread camera([&] {
        while (!stop) {
            // taken counts only accepted frames, and the first three accepted are empty. The code
            // is therefore read no earlier than the fourth decoded frame, which the later check on
            // framesDecoded relies on.
            if (decoder.offer(taken < 3 ? empty : withCode))
                ++taken;
            std::this_thread::yield();
        }
    });
    EXPECT_TRUE(driver.runUntil([&] { return !read.empty(); }));
    // The camera thread is stopped and joined before the loop is drained, so no frame arrives
    // during the final checks.
    stop = true;
    camera.join();
    driver.runUntilIdle();

    EXPECT_EQ(read, std::vector<std::string>{text}); // once, though the code stayed in view
    EXPECT_EQ(onUiThread, std::vector<bool>{true});
    EXPECT_GE(decoder.framesDecoded(), 4);
    // After a find the decoder refuses frames until reset.
    EXPECT_FALSE(decoder.wantsFrame());
    EXPECT_FALSE(decoder.offer(withCode)); // found: nothing more until reset

    decoder.reset();
    // wantsFrame turns true only once the UI loop has run after reset.
    EXPECT_TRUE(driver.runUntil([&] { return decoder.wantsFrame(); }));
    EXPECT_TRUE(decoder.offer(withCode));
    EXPECT_FALSE(decoder.offer(withCode)); // the first is still being read
    EXPECT_TRUE(driver.runUntil([&] { return read.size() == 2; }));
}

TEST(QrFrameDecoderTest, NothingIsDeliveredAfterTheDecoderOrItsReceiverIsGone) {
    TestDriver driver;
    const QImage withCode = cameraFrame(makeCode("frame-gone.png", "00S011234567"));
    int calls = 0;
    {
        QObject receiver;
        auto decoder = std::make_unique<QrFrameDecoder>(&receiver, [&](const std::string&) { ++calls; });
        ASSERT_TRUE(decoder->offer(withCode));
        // The text is found and its delivery queued before the decoder goes.
        while (decoder->framesDecoded() == 0)
            std::this_thread::yield();
        // The delivery is already queued here; draining the loop after the decoder is gone must
        // not call the callback.
        decoder = nullptr;
        driver.runUntilIdle();
    }
    {
        auto receiver = std::make_unique<QObject>();
        QrFrameDecoder decoder(receiver.get(), [&](const std::string&) { ++calls; });
        ASSERT_TRUE(decoder.offer(withCode));
        while (decoder.framesDecoded() == 0)
            std::this_thread::yield();
        // This time the receiver goes while the decoder lives.
        receiver.reset();
        driver.runUntilIdle();
    }
    EXPECT_EQ(calls, 0);
}

TEST(ScannerViewTest, TestsNeverOpenACamera) {
    TestDriver driver;
    Root root;
    auto scanner = ScannerView::create(&root);
    scanner->present(false);
    // Camera access stays off in tests; the screen shows an instruction text instead.
    EXPECT_FALSE(ScannerView::isCameraEnabled());
    EXPECT_FALSE(scanner->isCameraRunning());
    EXPECT_TRUE(driver.findByText("将二维码图片拖到此处，或点击下方按钮选择图片"));
}
