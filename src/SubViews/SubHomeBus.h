// The Home tab's list of traffic announcements ("交通公告").
#pragma once

#include "SubViews/NewsListPage.h"

class SubHomeBus : public NewsListPage {
public:
    SubHomeBus() : NewsListPage(NewsManager::kFeedBus) {}
};
