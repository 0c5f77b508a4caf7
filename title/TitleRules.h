#pragma once
// The title screen's arithmetic, kept apart from the nodes so the pager rules can be checked on
// their own: dead zone, page-change rule, row layout, page-mark positions, the unlocked-room run,
// the best-time badge grade and the record time text.
#include <string>

namespace title {

// Moves whose horizontal distance from the touch-down point truncates to at most this are ignored.
constexpr int kDeadZone = 7;
// A quick release needs more than this many points to change the page.
constexpr int kFlickDistance = 16;
// Points a finger may slide on a button before the press is dropped and the pages take the drag.
constexpr float kPressSlop = 8;

// The horizontal distance from a to b, truncated toward zero.
int TruncatedDistance(float from, float to);
// True while a move is still inside the dead zone around the drag's start.
bool InDeadZone(float startX, float x);
// The page-change rule of both pagers: a long swipe (half the screen) or a quick flick.
bool IsPageChange(int absDistance, float elapsed, float flickWindow, float screenWidth);
// x of the k-th page walked from the current one (k = 0 is the current page). toLeft puts the
// others to the left of it.
float PageX(int k, bool toLeft, float screenWidth);
// x of sub-page i of a row whose current sub-page is `current`.
float RowX(int i, int current, float screenWidth);
// x of the first of n page marks, 16 points apart, centred on the screen.
int FirstMarkX(int markCount, float screenWidth);
// How many rooms from room index 0 on have a first clear time, up to the first without one.
int ClearedRun(const int* firstClearTimes, int roomCount);
// Best-time badge grade: 0, 1 or 2, or -1 when no badge is shown.
int BestTimeGrade(int hundredths);
// A record as "MM:SS'CC"; "--:--'--" when there is none; capped at 99:59'99.
std::string FormatRecordTime(int hundredths);

} // namespace title
