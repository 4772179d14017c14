// Reading the launcher's window from a screenshot: which screen shows and what its elements
// say, probed at the places the views put them (a 960 x 600 window).
#pragma once

#include <QImage>
#include <QRect>

namespace vorn::journey {

enum class Seen { Other, Splash, Door, RecoveryCode, Home };
Seen classify(const QImage& window);
const char* name(Seen seen);

// A white (or, hovered, cream) primary button in the account card: its rows, or an empty
// range. The form's submit button spans the card's width; the recovery screen's CONTINUE only
// its right half.
struct Rows {
    int top = 0, bottom = 0;  // [top, bottom)
    bool empty() const { return bottom <= top; }
    int middle() const { return (top + bottom) / 2; }
};
Rows card_submit(const QImage& window);
Rows card_continue(const QImage& window);

// The home screen's game panel, 340 px wide, 32 px from the right and bottom edges.
inline constexpr QRect main_button{588, 508, 272, 60};
inline constexpr QRect menu_button{868, 508, 60, 60};
inline constexpr QRect status_area{588, 400, 340, 96};
// The rail's account button and the card's columns.
inline constexpr QRect account_button{16, 540, 44, 44};
inline constexpr QRect card{0, 36, 404, 564};
// The title bar's close button, red under the pointer, and a place on its drag strip that no
// hover changes.
inline constexpr QRect close_button{914, 0, 46, 36};
inline constexpr QPoint on_strip{480, 18};

// Whether the main button is the white primary one (PLAY, INSTALL, UPDATE, TRY AGAIN), as
// opposed to the dim busy one (CHECKING, INSTALLING...).
bool main_button_primary(const QImage& window);
// Whether the status line carries its right label (READY).
bool status_has_right_label(const QImage& window);
// Pixels of the error red in an area.
int red_pixels(const QImage& window, const QRect& area);
// The progress bar's filled width in pixels (0 when there is none; text gives a few).
int progress_fill(const QImage& window);
// A pop-up menu (the menu's dark background) covering the point.
bool menu_at(const QImage& window, int x, int y);

// Whether the background moved between two shots: pixels changed away from the elements that
// animate by themselves (the splash, the account card, the game panel). The background drifts
// only while the launcher takes its window for active.
bool background_moved(const QImage& before, const QImage& after);

}  // namespace vorn::journey
