// The Home tab's "周边" page: what a rider finds near a station, and how to
// get there (scan the station's code), with a pointer that moves towards the
// scan button and back, fading as it goes.
#pragma once

#include "Classes/ViewController.h"

#include <memory>

namespace platform::ui {
class ImageView;
}

class SubHomeNearby : public ViewController {
public:
    // Where the pointer starts, and where each leg of its movement takes it.
    static constexpr platform::ui::Rect kArrowStart{117, 90, 76, 128};
    static constexpr platform::ui::Rect kArrowEnd{117, 150, 76, 128};
    static constexpr double kLegSeconds = 0.7;
    static constexpr double kLegPairs = 1000;

    platform::ui::ImageView& arrow();

protected:
    std::shared_ptr<platform::ui::View> loadView() override;
    void viewDidLoad() override;

private:
    std::shared_ptr<platform::ui::ImageView> m_arrow;
};
