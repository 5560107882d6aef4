// The one way the client downloads a picture (weather icons, shop pictures,
// script images): every picture is kept in a folder of its own,
// <data root>/Caches/Pictures, under a name the client makes from the
// address (a SHA-256 of it plus an image extension taken from the address
// when it is one of png, jpg, jpeg, gif, bmp or webp, else "img"). No text
// from a server ever reaches a path. Only an answer with status 200 whose
// body really is an image (PNG, JPEG, GIF, BMP or WebP by its first bytes)
// and fits the picture bound is stored, atomically, so an error page never
// becomes a picture and a half-written file is never read.
//
//   if (auto path = platform::cachedPicturePath(url)) show(*path);
//   else m_fetch = platform::fetchPicture(url, [this](const std::string& path) { if (!path.empty())
//   show(path); });
//
// Call these on the main thread, except fetchPictureBlocking (for workers).
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

std::string pictureCacheDirectory(); // created on first use, ends without "/"

// Where the picture of this address is, or would be, kept.
std::string pictureCachePath(const std::string& url);
// That path when the picture is there.
std::optional<std::string> cachedPicturePath(const std::string& url);

// Whether the bytes begin like a PNG, JPEG, GIF, BMP or WebP file.
bool looksLikeImage(std::string_view bytes);

// Keeps the bytes as the picture of url when they are an image; answers its
// path, or none when they are not an image or the write failed.
std::optional<std::string> storePicture(const std::string& url, std::string_view bytes);

// A download in progress for one caller. Dropping or detaching it keeps the
// download going (others may wait for the same picture) but calls this
// caller no more.
class PictureFetch {
public:
    void detach() { m_done = nullptr; }

    using Done = std::function<void(const std::string& path)>;
    explicit PictureFetch(Done done) : m_done(std::move(done)) {}
    void report(const std::string& path);

private:
    Done m_done;
};

// Calls done on the main thread, later, with the picture's path, or with the
// empty text when it could not be had (no answer, a status other than 200, a
// body that is no image or is too large). A picture already cached is
// reported without a request; several callers of one address share one
// request. Keep the handle for as long as the caller wants the call.
std::shared_ptr<PictureFetch> fetchPicture(const std::string& url, PictureFetch::Done done);

// Fetches and stores on the calling thread; the path, or none.
std::optional<std::string> fetchPictureBlocking(const std::string& url);

// The bound on a picture's size (8 MB; tansu.conf may change it).
size_t pictureBodyLimit();
void setPictureBodyLimit(size_t bytes);

} // namespace platform
