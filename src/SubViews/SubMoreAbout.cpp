/*
 * Builds the About page's text from the application's info strings. versionText joins the name
 * with VersionName and VersionCode, and resetVersion replaces whatever the content view holds with
 * one centred, multi-line label of that text.
 */
#include "SubViews/SubMoreAbout.h"

#include "platform/AppInfo.h"
#include "platform/ui/Label.h"

using namespace platform::ui;

std::string SubMoreAbout::versionText() const {
    return "Tansu 公交 " + platform::infoString("VersionName") + "（版本号 " +
           platform::infoString("VersionCode") + "）";
}

void SubMoreAbout::resetVersion() {
    // view() is called for its effect, so the page and m_content are set up before their subviews
    // are cleared.
    view();
    for (auto& subview : m_content->subviews())
        subview->removeFromSuperview();
    m_labelVersion = Label::create(Rect{20, 60, 280, 60});
    m_labelVersion->setNumberOfLines(0);
    m_labelVersion->setTextAlignment(TextAlignment::Center);
    m_labelVersion->setText(versionText() + "\n城市公交信息：车辆位置、换乘、线路与站点");
    m_content->addSubview(m_labelVersion);
}
