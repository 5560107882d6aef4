// The Home tab's list of lost-and-found notices ("失物招领").
#pragma once

#include "SubViews/NewsListPage.h"

class SubHomeLost : public NewsListPage {
public:
    SubHomeLost() : NewsListPage(NewsManager::kFeedLost) {}
};
