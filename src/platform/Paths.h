// Where Tansu keeps its files: the data root (set by --data-dir or
// TANSU_DATA_DIR) with its documents and temporary folders, and the folder of
// the resources that ship with the application.
//
//   auto file = platform::documentsPath("options.plist");
#pragma once

#include <string>

namespace platform {

// The data root; created on first use. Default: $XDG_DATA_HOME/tansu or ~/.local/share/tansu.
std::string dataRoot();
void setDataRoot(const std::string& path);

std::string documentsDirectory(); // <root>/Documents
std::string temporaryDirectory(); // <root>/tmp, always ending with "/"
std::string documentsPath(const std::string& name);
std::string cachesDirectory();    // <root>/Caches: files the client can fetch again

// A file name for a text that came from a server or a script (an area name,
// a shop code): a name no text can turn into a path. "/", "\\", control
// characters and a leading "." are replaced by "_", and a long or altered
// text keeps a short hash of the text it came from, so two different texts never
// share a file. The empty text gives "_".
std::string safeFileName(const std::string& text);

// Resources (images, interface data): TANSU_RESOURCE_DIR or the source tree's resources/.
std::string resourceDirectory();
std::string resourcePath(const std::string& name);

bool fileExists(const std::string& path);

} // namespace platform
