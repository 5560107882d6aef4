// The about page of the More list: the application's name and version.
#pragma once

#include "SubViews/PlaceholderPages.h"

namespace platform::ui {
class Label;
}

class SubMoreAbout : public MoreCommandPage {
public:
    SubMoreAbout() : MoreCommandPage("关于软件") {}
    // The More tab calls it whenever the page opens: shows the version of the
    // running application.
    void resetVersion();
    std::string versionText() const;

private:
    std::shared_ptr<platform::ui::Label> m_labelVersion;
};
