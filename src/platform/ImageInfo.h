// What an image file declares about itself, read from its header without
// decoding the pixels: a small file may declare a huge picture, and a caller
// that shows pictures from the network checks the size before loading.
//
//   auto size = platform::imagePixelSize(path);
//   if (size.width * size.height > 40e6) refuse();
#pragma once

#include "platform/ui/Geometry.h"

#include <string>

namespace platform {

// The pixel size of the image in the file; an empty size when the file is
// missing or is no readable image.
ui::Size imagePixelSize(const std::string& path);

} // namespace platform
