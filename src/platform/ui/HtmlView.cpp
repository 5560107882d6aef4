/*
 * Shows an HTML string in a text browser widget, asks the delegate before a page loads or a link
 * is followed, and routes every resource the browser reads through HtmlView::Data::loadResource.
 * loadHTMLString rewrites the markup, sets the folders that relative sources are looked up in, and
 * reports the load's end on a later loop turn; a generation counter lets only the newest load
 * report. Once restricted, only http(s) images from the listed origins load: they are fetched in
 * the background, and the stored markup is set again when a picture arrives so the browser asks
 * for it once more. Taps on links reach activateLink, which resolves them against the base and
 * hands web, mail and phone addresses to the system.
 */
#include "platform/ui/HtmlView.h"

#include "platform/Paths.h"
#include "platform/PictureCache.h"
#include "platform/RunLoop.h"
#include "platform/SystemUrl.h"
#include "platform/ui/ViewPrivate.h"

#include <QAbstractTextDocumentLayout>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTextFragment>
#include <QImage>
#include <QUrl>

#include <map>
#include <set>

namespace platform::ui {

namespace {

// Links that carry no base resolve against a page of the view's own, so that
// the target "0火车站" has the path "/0火车站".
const char* kLocalBase = "applewebdata://local/";

} // namespace

// Per-view state behind HtmlView. markup is the rewritten HTML, kept so it can be set again when a
// fetched picture arrives; loadGeneration names the latest load; fetches holds in-flight picture
// downloads by address, so each picture is fetched once; loaded lists every resource address that
// was served.
struct HtmlView::Data : View::Impl {
    QTextBrowser* browser{nullptr};
    HtmlViewDelegate* delegate{nullptr};
    std::string html;
    std::string base;
    bool loading{false};
    bool loadsResources{true};
    int loadGeneration{0};
    std::vector<std::string> scripts;
    std::vector<std::string> followed;
    QString markup;
    bool restricted{false};
    std::set<std::string> pictureOrigins;
    std::map<std::string, QImage> remotePictures;
    std::map<std::string, std::shared_ptr<PictureFetch>> fetches;
    std::vector<std::string> loaded;
    ViewWidget* makeWidget() override;
    QVariant loadResource(int type, const QUrl& name, const std::function<QVariant()>& standard);
};

namespace {

// A text browser that asks its view before reading any resource.
class Browser : public QTextBrowser {
public:
    // m_data is not owned; the widget holding this browser is made by Data::makeWidget for the
    // same Data.
    Browser(HtmlView::Data* data, QWidget* parent) : QTextBrowser(parent), m_data(data) {}
    QVariant loadResource(int type, const QUrl& name) override {
        // The browser's own reader is passed in as a callback, so Data decides whether it runs at
        // all.
        return m_data->loadResource(type, name, [&] { return QTextBrowser::loadResource(type, name); });
    }

private:
    HtmlView::Data* m_data;
};

// "http://host:port", with the scheme's own port when none is written.
std::string originOf(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    const int port = url.port(scheme == "https" ? 443 : 80);
    return fromQString(scheme + "://" + url.host().toLower() + ":" + QString::number(port));
}

class HtmlWidget : public ViewWidget {
public:
    explicit HtmlWidget(HtmlView::Data* data) : ViewWidget(data) {
        // The browser is a child of this widget and goes away with it; it opens no link itself, so
        // every tap arrives through anchorClicked instead.
        data->browser = new Browser(data, this);
        data->browser->setOpenLinks(false);
        data->browser->setOpenExternalLinks(false);
        data->browser->setFrameShape(QFrame::NoFrame);
        data->browser->setStyleSheet("QTextBrowser { background: transparent; border: none; }");
        data->browser->viewport()->setAutoFillBackground(false);
        data->browser->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        data->browser->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        data->browser->document()->setDocumentMargin(8);
    }

protected:
    // Keeps the browser covering the whole widget at every size.
    void resizeEvent(QResizeEvent*) override {
        if (auto* d = static_cast<HtmlView::Data*>(m_impl))
            d->browser->setGeometry(0, 0, width(), height());
    }
};

UrlRequest makeRequest(const std::string& href, const std::string& base) {
    // An empty base resolves against kLocalBase. The path is fully decoded, while url keeps the
    // resolved address as a string.
    QUrl baseUrl(toQString(base.empty() ? std::string(kLocalBase) : base));
    QUrl url = baseUrl.resolved(QUrl(toQString(href)));
    UrlRequest request;
    request.url = fromQString(url.toString());
    request.scheme = fromQString(url.scheme());
    request.path = fromQString(url.path(QUrl::FullyDecoded));
    return request;
}

} // namespace

QVariant HtmlView::Data::loadResource(int type, const QUrl& name, const std::function<QVariant()>& standard) {
    // A refusal is never a null answer: for a null one the document reads a
    // local file itself, and for an image that does not decode the text
    // engine opens the image's name as a file path. A refused picture is one
    // transparent point.
    static const QImage kNoPicture = [] {
        QImage image(1, 1, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        return image;
    }();
    const QVariant refused =
        type == QTextDocument::ImageResource ? QVariant(kNoPicture) : QVariant(QByteArray());
    if (!loadsResources)
        return refused;
    // Unrestricted, the browser's standard reader runs, and any valid answer is recorded as
    // loaded.
    if (!restricted) {
        QVariant value = standard();
        if (value.isValid())
            loaded.push_back(fromQString(name.toString()));
        return value;
    }
    const QString scheme = name.scheme().toLower();
    // Restricted, anything but an http(s) image whose origin is listed is refused, including every
    // local file.
    if (type != QTextDocument::ImageResource || (scheme != "http" && scheme != "https") ||
        !pictureOrigins.count(originOf(name)))
        return refused;
    const std::string url = fromQString(name.toString());
    if (auto it = remotePictures.find(url); it != remotePictures.end()) {
        loaded.push_back(url);
        return it->second;
    }
    // A fetch already in flight answers with the refusal until it completes, so a page that asks
    // many times still downloads the picture only once.
    if (fetches.count(url))
        return refused;
    // The page shows without the picture now and again once it has arrived.
    std::weak_ptr<View> weak = owner ? owner->weak_from_this() : std::weak_ptr<View>();
    // The callback holds only a weak view, so a view destroyed meanwhile is left alone; an empty
    // path or a file that does not decode leaves the picture out. Setting the markup again makes
    // the browser ask for the picture again, and this time it is served from remotePictures.
    fetches[url] = fetchPicture(url, [weak, url](const std::string& path) {
        auto view = std::static_pointer_cast<HtmlView>(weak.lock());
        if (!view || path.empty())
            return;
        QImage image(toQString(path));
        if (image.isNull())
            return;
        auto* data = view->d();
        data->remotePictures[url] = image;
        data->browser->setHtml(data->markup);
    });
    return {};
}

ViewWidget* HtmlView::Data::makeWidget() {
    auto* widget = new HtmlWidget(this);
    // Link taps go to activateLink on the owner; the destructor disconnects this before the view
    // is gone.
    QObject::connect(browser, &QTextBrowser::anchorClicked, widget, [this](const QUrl& url) {
        static_cast<HtmlView*>(owner)->activateLink(fromQString(url.toString()));
    });
    return widget;
}

std::shared_ptr<HtmlView> HtmlView::create(Rect frame) {
    return std::make_shared<HtmlView>(frame);
}

HtmlView::HtmlView(Rect frame) : View(std::make_unique<Data>(), frame) {
    // A 16-point system font is both the widget's font and the document's default, so text without
    // its own font uses it.
    setBackgroundColor(Color::white());
    d()->browser->setFont(toQFont(Font::systemFont(16)));
    d()->browser->document()->setDefaultFont(toQFont(Font::systemFont(16)));
}

HtmlView::~HtmlView() {
    // Cuts every connection from the browser, so a late anchorClicked cannot reach a
    // half-destroyed view.
    QObject::disconnect(d()->browser, nullptr, nullptr, nullptr);
}

HtmlView::Data* HtmlView::d() const {
    return static_cast<Data*>(impl());
}

void HtmlView::setDelegate(HtmlViewDelegate* delegate) {
    d()->delegate = delegate;
}

void HtmlView::loadHTMLString(const std::string& html, const std::string& baseUrl) {
    // keep holds the view alive through delegate calls that may drop the last reference to it.
    auto keep = retainView(this);
    auto* data = d();
    // A refusal leaves everything as it was: the previous page, base and loading state stay.
    if (data->delegate &&
        !data->delegate->webViewShouldStartLoad(
            *this, makeRequest(baseUrl.empty() ? kLocalBase : baseUrl, baseUrl), NavigationType::Other))
        return;
    data->html = html;
    data->base = baseUrl;
    data->loading = true;
    data->loaded.clear();
    // Downloads begun for the previous page are detached and forgotten, so a picture named again
    // by the new page is fetched anew.
    for (auto& [url, fetch] : data->fetches)
        fetch->detach();
    data->fetches.clear();
    QStringList paths;
    // Lookup order is the base folder (only when the base is a local file), then the documents
    // folder, then the resources. restrictResources empties these paths, and while restricted
    // loadResource refuses local reads anyway.
    if (!baseUrl.empty()) {
        QUrl base(toQString(baseUrl));
        if (base.isLocalFile())
            paths << base.toLocalFile();
    }
    paths << toQString(documentsDirectory()) << toQString(resourceDirectory());
    data->browser->setSearchPaths(paths);
    // The text engine knows "bold" but not the relative "bolder".
    QString markup = toQString(html);
    static const QRegularExpression bolder("font-weight\\s*:\\s*bolder",
                                           QRegularExpression::CaseInsensitiveOption);
    markup.replace(bolder, "font-weight:bold");
    data->markup = markup;
    data->browser->setHtml(markup);
    if (data->delegate)
        data->delegate->webViewDidStartLoad(*this);
    // The page reports its end on a later turn of the loop, as a real load would.
    const int generation = ++data->loadGeneration;
    std::weak_ptr<View> weak = weak_from_this();
    performOnMain([weak, generation] {
        auto view = std::static_pointer_cast<HtmlView>(weak.lock());
        if (!view || view->d()->loadGeneration != generation)
            return;
        view->d()->loading = false;
        if (view->d()->delegate)
            view->d()->delegate->webViewDidFinishLoad(*view);
    });
}

void HtmlView::setLoadsResources(bool loads) {
    d()->loadsResources = loads;
}

bool HtmlView::loadsResources() const {
    return d()->loadsResources;
}

// Sets restricted and nothing here clears it. Entries that are not http(s) or that lack a host are
// dropped; the rest are stored as originOf values.
void HtmlView::restrictResources(std::vector<std::string> remotePictureOrigins) {
    auto* data = d();
    data->restricted = true;
    data->pictureOrigins.clear();
    for (auto& origin : remotePictureOrigins) {
        QUrl url(toQString(origin));
        const QString scheme = url.scheme().toLower();
        if ((scheme == "http" || scheme == "https") && !url.host().isEmpty())
            data->pictureOrigins.insert(originOf(url));
    }
    data->browser->setSearchPaths({});
}

bool HtmlView::resourcesRestricted() const {
    return d()->restricted;
}

std::vector<std::string> HtmlView::loadedResources() const {
    return d()->loaded;
}

bool HtmlView::isLoading() const {
    return d()->loading;
}

std::string HtmlView::html() const {
    return d()->html;
}

std::string HtmlView::plainText() const {
    // Non-breaking spaces read as spaces.
    QString text = d()->browser->document()->toPlainText();
    text.replace(QChar(0x00A0), QLatin1Char(' '));
    return fromQString(text);
}

std::vector<std::string> HtmlView::links() const {
    std::vector<std::string> out;
    // Walks every text fragment. A link split across fragments by formatting gives one entry,
    // because a repeat is only skipped when it follows itself; the same target appearing again
    // later is listed again.
    for (auto block = d()->browser->document()->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            auto format = it.fragment().charFormat();
            if (format.isAnchor() && !format.anchorHref().isEmpty()) {
                auto href = fromQString(format.anchorHref());
                if (out.empty() || out.back() != href)
                    out.push_back(href);
            }
        }
    }
    return out;
}

double HtmlView::contentHeightForWidth(double width) const {
    // Measured on the page itself: its images are loaded through the view.
    auto* document = d()->browser->document();
    // The width is set only for measuring and then restored, so the shown layout does not change;
    // a height of 120.2 reads 121.
    const double old = document->textWidth();
    document->setTextWidth(width);
    const double height = document->size().height();
    document->setTextWidth(old);
    return std::ceil(height);
}

double HtmlView::contentHeight() const {
    return contentHeightForWidth(frame().width);
}

void HtmlView::setScrollEnabled(bool enabled) {
    // No bar is drawn either way (the phone shows none at rest); a page that
    // may not scroll ignores the wheel.
    d()->browser->verticalScrollBar()->setEnabled(enabled);
}

std::string HtmlView::stringByEvaluatingJavaScript(const std::string& script) {
    // Only recorded; there is nothing to run it.
    d()->scripts.push_back(script);
    return {};
}

std::vector<std::string> HtmlView::evaluatedScripts() const {
    return d()->scripts;
}

bool HtmlView::activateLink(const std::string& href) {
    auto keep = retainView(this);
    // A target is resolved against the base of the last load, as a tap would be.
    auto request = makeRequest(href, d()->base);
    if (d()->delegate && !d()->delegate->webViewShouldStartLoad(*this, request, NavigationType::LinkClicked))
        return false;
    // Every approved target is recorded, whatever its scheme; only the five schemes below go to
    // the system, so a relative target is recorded and nothing else happens.
    d()->followed.push_back(request.url);
    if (request.scheme == "http" || request.scheme == "https" || request.scheme == "mailto" ||
        request.scheme == "tel" || request.scheme == "telprompt")
        platform::openURL(request.url);
    return true;
}

std::vector<std::string> HtmlView::followedLinks() const {
    return d()->followed;
}

} // namespace platform::ui
