// The Home tab's list of system notices ("系统公告").
#pragma once

#include "SubViews/NewsListPage.h"

class SubHomeSystem : public NewsListPage {
public:
    SubHomeSystem() : NewsListPage(NewsManager::kFeedSystem) {}
};
