// SPDX-License-Identifier: GPL-3.0-or-later
// What the player draws: each case renders a small metafile into 100 x 100 pixels on white and
// probes pixels where the mapping, the objects and the state say the colours must be.

#include <gtest/gtest.h>

#include <QFontDatabase>
#include <ostream>
#include <string>
#include <vector>

#include "imaging/metafile/metafile_test_support.h"

namespace tintwell::test {
namespace {

using TBytes = std::vector<std::uint8_t>;

// Probe colours for the stock gray brush and for the hatch background below.
constexpr QRgb kGray = qRgb(128, 128, 128);
constexpr QRgb kYellow = qRgb(255, 255, 0);

// A null pen (slot 0) and a red brush (slot 1), both selected.
TWmfBuilder WmfRed() {
    TWmfBuilder b;
    b.CreatePen(PS_NULL, 0, 0).SelectObject(0).CreateBrush(BS_SOLID, kRedRef).SelectObject(1);
    return b;
}
// The stock null pen and a red brush in slot 1, selected. One logical unit is one pixel.
TEmfBuilder EmfRed() {
    TEmfBuilder b;
    b.SelectObject(TEmfBuilder::kNullPen).CreateBrush(1, BS_SOLID, kRedRef).SelectObject(1);
    return b;
}
// The placeable box runs from 0, 0 to 1000, 1000, so 500 units of it are 50 of the 100 pixels.
TBytes Box1000(const TWmfBuilder& b) { return b.Placeable(0, 0, 1000, 1000, 1000); }

// One drawing case: its name, a function building the metafile bytes, and the pixels to probe with
// their expected colours.
struct TDrawCase {
    const char* Name;
    TBytes (*Make)();
    std::vector<TProbe> Probes;
};
// Lets gtest name a failing case in its output.
void PrintTo(const TDrawCase& c, std::ostream* os) { *os << c.Name; }

const std::vector<TProbe> kRedTopRight = TopRightOnly(kRed);

// Every mapping case paints red on the top-right quarter by its own route. A wrong scale, origin
// or direction moves the red away from the probes.
const TDrawCase kMappingCases[] = {
    {"wmf_placeable_box", [] { return Box1000(WmfRed().Rectangle(500, 0, 1000, 500)); }, kRedTopRight},
    {"wmf_placeable_offset_box",
     [] { return WmfRed().Rectangle(600, 200, 1100, 700).Placeable(100, 200, 1100, 1200, 1000); },
     kRedTopRight},
    {"wmf_window_stretched_over_box",
     [] { return Box1000(WmfRed().SetWindowOrg(0, 0).SetWindowExt(200, 200).Rectangle(100, 0, 200, 100)); },
     kRedTopRight},
    {"wmf_window_origin",
     [] {
         // The window spans -100 to 100 both ways, so the rectangle from 0, -100 to 100, 0 is its
         // top-right quarter.
         return Box1000(WmfRed().SetWindowOrg(-100, -100).SetWindowExt(200, 200).Rectangle(0, -100, 100, 0));
     },
     kRedTopRight},
    {"wmf_viewport",
     [] {
         // The window's 100 units map onto a viewport 500 wide at 500, 0 inside the 1000-unit box.
         // The rectangle 0..100 therefore lands at 500..1000 by 0..500.
         return Box1000(
             WmfRed().SetWindowExt(100, 100).SetViewportOrg(500, 0).SetViewportExt(500, 500).Rectangle(
                 0, 0, 100, 100));
     },
     kRedTopRight},
    {"wmf_text_mode_ignores_extents",
     [] { return Box1000(WmfRed().SetMapMode(1).SetWindowExt(1, 1).Rectangle(500, 0, 1000, 500)); },
     kRedTopRight},
    {"wmf_plain_window", [] { return WmfRed().SetWindowExt(200, 200).Rectangle(100, 0, 200, 100).Plain(); },
     kRedTopRight},
    {"wmf_plain_y_up",
     [] {
         // The window's negative height makes y count up from 200, so the rectangle from y 200
         // down to 100 is the upper half.
         return WmfRed().SetWindowOrg(0, 200).SetWindowExt(200, -200).Rectangle(100, 200, 200, 100).Plain();
     },
     kRedTopRight},
    {"wmf_plain_drawing_extent",
     [] {
         // With neither a placeable header nor a window, the picture's size comes from what is
         // drawn. The polyline, drawn with the null pen, leaves no ink but reaches 100, 100.
         return WmfRed().Rectangle(50, 0, 100, 50).Polyline({{0, 0}, {0, 100}, {100, 100}}).Plain();
     },
     kRedTopRight},
    {"emf_text_mode", [] { return EmfRed().Rectangle(50, 0, 100, 50).Build(); }, kRedTopRight},
    {"emf_anisotropic",
     [] {
         // Map mode 8 stretches 10 window units over 100 pixels, so 5..10 by 0..5 becomes 50..100
         // by 0..50.
         return EmfRed()
             .SetMapMode(8)
             .SetWindowExt(10, 10)
             .SetViewportExt(100, 100)
             .Rectangle(5, 0, 10, 5)
             .Build();
     },
     kRedTopRight},
    // Isotropic: the viewport's 100 x 50 shrinks to 50 x 50, so 10 units are 50 pixels both ways.
    {"emf_isotropic",
     [] {
         // So the rectangle 10..20 by 0..10 lands at 50..100 by 0..50.
         return EmfRed()
             .SetMapMode(7)
             .SetWindowExt(10, 10)
             .SetViewportExt(100, 50)
             .Rectangle(10, 0, 20, 10)
             .Build();
     },
     kRedTopRight},
    {"emf_origins",
     [] {
         // Window point 1000, 1000 sits at viewport point 50, 0, and 10 units span 50 pixels. The
         // rectangle therefore lands at 50..100 by 0..50.
         return EmfRed()
             .SetMapMode(8)
             .SetWindowOrg(1000, 1000)
             .SetWindowExt(10, 10)
             .SetViewportOrg(50, 0)
             .SetViewportExt(50, 50)
             .Rectangle(1000, 1000, 1010, 1010)
             .Build();
     },
     kRedTopRight},
    {"emf_scale_viewport",
     [] {
         // Record 31 with 1, 2, 1, 2 halves the viewport's extent, so the 100 window units cover
         // 50 pixels. The rectangle 100..200 by 0..100 becomes 50..100 by 0..50.
         return EmfRed()
             .SetMapMode(8)
             .SetWindowExt(100, 100)
             .SetViewportExt(100, 100)
             .Record(31, {1, 2, 1, 2})
             .Rectangle(100, 0, 200, 100)
             .Build();
     },
     kRedTopRight},
    // 100 pixels are 25.4 mm on the reference device: 254 units of 0.1 mm, 1440 twips; y counts up.
    {"emf_lometric",
     [] { return EmfRed().SetMapMode(2).SetViewportOrg(0, 100).Rectangle(127, 254, 254, 127).Build(); },
     kRedTopRight},
    {"emf_twips",
     [] { return EmfRed().SetMapMode(6).SetViewportOrg(0, 100).Rectangle(720, 1440, 1440, 720).Build(); },
     kRedTopRight},
    {"emf_himetric_after_anisotropic",
     [] {
         // Changing to map mode 3 drops the extents set under mode 8. There 2540 units are 100
         // pixels, so x 1270..2540 is the right half. With y counting up from 100, the rectangle's
         // y 2540..1270 is the top half.
         return EmfRed()
             .SetMapMode(8)
             .SetWindowExt(1, 1)
             .SetMapMode(3)
             .SetViewportOrg(0, 100)
             .Rectangle(1270, 2540, 2540, 1270)
             .Build();
     },
     kRedTopRight},
    {"emf_world_scale",
     [] { return EmfRed().SetWorldTransform(2, 0, 0, 2, 0, 0).Rectangle(25, 0, 50, 25).Build(); },
     kRedTopRight},
    {"emf_world_translate",
     [] { return EmfRed().SetWorldTransform(1, 0, 0, 1, 50, 0).Rectangle(0, 0, 50, 50).Build(); },
     kRedTopRight},
    {"emf_frame_offset",
     [] { return EmfRed().Frame(2540, 2540, 5080, 5080).Rectangle(150, 100, 200, 150).Build(); },
     kRedTopRight},
    {"emf_bounds_as_frame",
     [] { return EmfRed().Frame(0, 0, 0, 0).Bounds(0, 0, 199, 199).Rectangle(100, 0, 200, 100).Build(); },
     kRedTopRight},
    {"emf_device_resolution",
     [] { return EmfRed().Device(2000, 2000, 254, 254).Rectangle(100, 0, 200, 100).Build(); }, kRedTopRight},
};

// Three thirds of the picture, each filled with whatever brush is selected when it is drawn.
TWmfBuilder& Thirds(TWmfBuilder& b, int third) { return b.Rectangle(third * 100, 0, third * 100 + 100, 300); }
// The box 0..300 maps onto 100 pixels, so each third is about 33 pixels wide. The probes at x 15,
// 50 and 85 fall one in each third.
TBytes Box300(const TWmfBuilder& b) { return b.Placeable(0, 0, 300, 300, 1000); }
std::vector<TProbe> ThirdsProbes(QRgb a, QRgb b, QRgb c) { return {{15, 50, a}, {50, 50, b}, {85, 50, c}}; }

// Each state case changes the selected objects, the saved states or the clipping between drawings,
// and checks which brush each drawing used.
const TDrawCase kStateCases[] = {
    // The selected brush outlives its deletion; its slot is the lowest free one for the next object.
    {"wmf_deleted_brush_stays_slot_reused",
     [] {
         // The pen goes in slot 0, red in slot 1 and blue in slot 2. Deleting the selected red
         // empties slot 1, so green takes that slot and fills the second third.
         TWmfBuilder b;
         b.CreatePen(PS_NULL, 0, 0)
             .SelectObject(0)
             .CreateBrush(BS_SOLID, kRedRef)
             .CreateBrush(BS_SOLID, kBlueRef);
         b.SelectObject(1).DeleteObject(1);
         Thirds(b, 0).CreateBrush(BS_SOLID, kGreenRef).SelectObject(1);
         Thirds(b, 1).SelectObject(2);
         return Box300(Thirds(b, 2).Objects(3));
     },
     ThirdsProbes(kRed, kGreen, kBlue)},
    {"wmf_select_empty_slot_does_nothing",
     [] {
         // Slot 5 is empty, so deleting and selecting it do nothing. Blue goes into slot 2 and is
         // deleted before it is selected, so red fills all three thirds.
         TWmfBuilder b = WmfRed();
         b.DeleteObject(5).SelectObject(5).CreateBrush(BS_SOLID, kBlueRef).DeleteObject(2).SelectObject(2);
         return Box300(Thirds(Thirds(Thirds(b, 0), 1), 2));
     },
     ThirdsProbes(kRed, kRed, kRed)},
    {"wmf_pen_and_brush_slots_kept_apart",
     [] {
         // The blue brush is in slot 0 and the 60-unit green pen in slot 1. The square 100..200
         // covers pixels 33..67. The 20-pixel pen centres on the edge at 33, so it stops short of
         // x 20.
         TWmfBuilder b;
         b.CreateBrush(BS_SOLID, kBlueRef).CreatePen(PS_SOLID, 60, kGreenRef).SelectObject(1).SelectObject(0);
         return Box300(b.Rectangle(100, 100, 200, 200));
     },
     {{50, 50, kBlue}, {33, 50, kGreen}, {20, 50, kWhite}}},
    {"wmf_save_restore_relative",
     [] {
         // The saved states hold red, then blue, and green is selected last. The first restore
         // brings back blue for the first third. The second brings back red for the middle third.
         // The last third is never drawn.
         TWmfBuilder b = WmfRed();
         b.SaveDC()
             .CreateBrush(BS_SOLID, kBlueRef)
             .SelectObject(2)
             .SaveDC()
             .CreateBrush(BS_SOLID, kGreenRef)
             .SelectObject(3);
         b.RestoreDC(-1);
         Thirds(b, 0).RestoreDC(-1);
         return Box300(Thirds(b, 1));
     },
     {{15, 50, kBlue}, {50, 50, kRed}, {85, 50, kWhite}}},
    {"wmf_save_restore_absolute",
     [] {
         // Three saves hold red, blue and green. RestoreDC(2) returns to the second, blue, and
         // drops the saves after it. The next -1 brings back red. The last -1 finds nothing saved,
         // so red stays.
         TWmfBuilder b = WmfRed();
         b.SaveDC().CreateBrush(BS_SOLID, kBlueRef).SelectObject(2).SaveDC();
         b.CreateBrush(BS_SOLID, kGreenRef).SelectObject(3).SaveDC().RestoreDC(2);
         Thirds(b, 0).RestoreDC(-1);
         Thirds(b, 1).RestoreDC(-1);
         return Box300(Thirds(b, 2));
     },
     ThirdsProbes(kBlue, kRed, kRed)},
    {"wmf_restore_brings_back_mapping",
     [] {
         // The restore undoes the 2000-unit window, so the rectangle maps as in the plain
         // 1000-unit box.
         return Box1000(
             WmfRed().SaveDC().SetWindowExt(2000, 2000).RestoreDC(-1).Rectangle(500, 0, 1000, 500));
     },
     kRedTopRight},
    {"emf_deleted_brush_stays_empty_slot_ignored",
     [] {
         // The deleted brush stays selected for the left half. Selecting its now empty slot is
         // ignored, so the right half is red too.
         return EmfRed()
             .DeleteObject(1)
             .Rectangle(0, 0, 50, 100)
             .SelectObject(1)
             .Rectangle(50, 0, 100, 100)
             .Build();
     },
     {{25, 50, kRed}, {75, 50, kRed}}},
    {"emf_restore_past_saved_ignored",
     [] {
         // One state is saved. RestoreDC(-2) reaches past it and RestoreDC(1) is ignored as well,
         // so the left half is gray. -1 then brings back red.
         return EmfRed()
             .SaveDC()
             .SelectObject(TEmfBuilder::kGrayBrush)
             .RestoreDC(-2)
             .RestoreDC(1)
             .Rectangle(0, 0, 50, 100)
             .RestoreDC(-1)
             .Rectangle(50, 0, 100, 100)
             .Build();
     },
     {{25, 50, kGray}, {75, 50, kRed}}},
    // Restoring the state saved before anything was selected brings back a black pen and a white brush.
    {"emf_default_objects",
     [] {
         // Gray fills everything. The restored defaults then draw 20..80 with a black outline at x
         // 20 and white inside, leaving gray at x 10.
         return TEmfBuilder()
             .SaveDC()
             .SelectObject(TEmfBuilder::kNullPen)
             .SelectObject(TEmfBuilder::kGrayBrush)
             .Rectangle(0, 0, 100, 100)
             .RestoreDC(-1)
             .Rectangle(20, 20, 80, 80)
             .Build();
     },
     {{50, 50, kWhite}, {20, 50, kBlack}, {10, 50, kGray}}},
    {"emf_stock_objects",
     [] {
         // Stock objects are selected by handle. The gray brush fills the left half. The black pen
         // then outlines 60..90 with no fill, leaving white inside.
         return TEmfBuilder()
             .SelectObject(TEmfBuilder::kNullPen)
             .SelectObject(TEmfBuilder::kGrayBrush)
             .Rectangle(0, 0, 50, 100)
             .SelectObject(TEmfBuilder::kBlackPen)
             .SelectObject(TEmfBuilder::kNullBrush)
             .Rectangle(60, 10, 90, 90)
             .Build();
     },
     {{25, 50, kGray}, {75, 50, kWhite}, {60, 50, kBlack}}},
    {"emf_pattern_brush_is_gray",
     [] {
         // Record 94 creates a pattern brush in slot 2, with all its other fields zero. Once
         // selected, it fills gray.
         return EmfRed().Record(94, {2, 0, 0, 0, 0, 0}).SelectObject(2).Rectangle(0, 0, 100, 100).Build();
     },
     {{50, 50, kGray}}},
    {"emf_clip",
     [] { return EmfRed().IntersectClipRect(0, 0, 50, 100).Rectangle(0, 0, 100, 100).Build(); },
     {{25, 50, kRed}, {75, 50, kWhite}}},
    {"emf_clip_restored",
     [] {
         // The restore discards the clip saved with it, so the whole square is red.
         return EmfRed()
             .SaveDC()
             .IntersectClipRect(0, 0, 50, 100)
             .RestoreDC(-1)
             .Rectangle(0, 0, 100, 100)
             .Build();
     },
     {{25, 50, kRed}, {75, 50, kRed}}},
    {"wmf_clip",
     [] { return Box1000(WmfRed().IntersectClipRect(500, 0, 1000, 500).Rectangle(0, 0, 1000, 1000)); },
     kRedTopRight},
};

// Each shape is probed inside, on its outline where the pen shows, and at points it must leave
// white.
const TDrawCase kShapeCases[] = {
    {"emf_ellipse",
     [] { return EmfRed().Ellipse(0, 0, 100, 100).Build(); },
     {{50, 50, kRed}, {50, 3, kRed}, {5, 5, kWhite}, {95, 95, kWhite}}},
    // Radials from 3 o'clock to 12 o'clock: counter-clockwise that is the top-right quarter.
    {"emf_pie_counterclockwise",
     [] {
         return EmfRed().Pie(0, 0, 100, 100, {100, 50}, {50, 0}).Build();
     },
     {{65, 35, kRed}, {35, 35, kWhite}, {35, 65, kWhite}, {65, 65, kWhite}}},
    {"emf_pie_clockwise",
     [] {
         // Arc direction 2 turns the sweep clockwise, so the same radials take the other three
         // quarters.
         return EmfRed().SetArcDirection(2).Pie(0, 0, 100, 100, {100, 50}, {50, 0}).Build();
     },
     {{65, 35, kWhite}, {35, 35, kRed}, {35, 65, kRed}, {65, 65, kRed}}},
    // With y counting up, logical (50, 100) is the top: the direction still holds on the screen.
    {"emf_pie_y_up",
     [] {
         return EmfRed()
             .SetMapMode(8)
             .SetWindowOrg(0, 100)
             .SetWindowExt(100, -100)
             .SetViewportExt(100, 100)
             .Pie(0, 0, 100, 100, {100, 50}, {50, 100})
             .Build();
     },
     {{65, 35, kRed}, {35, 35, kWhite}, {35, 65, kWhite}, {65, 65, kWhite}}},
    {"emf_pie_equal_radials_whole",
     [] {
         // Equal start and end radials sweep the whole ellipse.
         return EmfRed().Pie(0, 0, 100, 100, {100, 50}, {100, 50}).Build();
     },
     {{65, 35, kRed}, {35, 35, kRed}, {35, 65, kRed}, {65, 65, kRed}}},
    {"wmf_pie",
     [] {
         return WmfRed().Pie(0, 0, 100, 100, {100, 50}, {50, 0}).Placeable(0, 0, 100, 100, 96);
     },
     {{65, 35, kRed}, {35, 35, kWhite}, {65, 65, kWhite}}},
    {"emf_chord",
     [] {
         // The chord from 100, 50 to 50, 0 is the line y = x - 50. The point 85, 25 lies beyond it
         // on the arc's side, and 60, 30 lies on the other side.
         return EmfRed().Chord(0, 0, 100, 100, {100, 50}, {50, 0}).Build();
     },
     {{85, 25, kRed}, {60, 30, kWhite}, {50, 50, kWhite}}},
    {"emf_roundrect",
     [] { return EmfRed().RoundRect(0, 0, 100, 100, 60, 60).Build(); },
     {{50, 50, kRed}, {50, 2, kRed}, {2, 50, kRed}, {2, 2, kWhite}, {97, 97, kWhite}}},
    {"wmf_roundrect_and_ellipse",
     [] {
         // A rounded rectangle fills the left half and an ellipse the right. The corner probes
         // fall outside both curves.
         return WmfRed()
             .RoundRect(0, 0, 50, 100, 50, 50)
             .Ellipse(50, 0, 100, 100)
             .Placeable(0, 0, 100, 100, 96);
     },
     {{25, 50, kRed}, {2, 2, kWhite}, {75, 50, kRed}, {52, 5, kWhite}}},
    {"emf_rectangle_with_thick_pen",
     [] {
         // The 10-unit blue pen centres on the edges, covering about 15..25 on the left side, so
         // 21 is blue and 10 is white.
         return EmfRed()
             .CreatePen(2, PS_SOLID, 10, kBlueRef)
             .SelectObject(2)
             .Rectangle(20, 20, 80, 80)
             .Build();
     },
     {{50, 50, kRed}, {21, 50, kBlue}, {50, 79, kBlue}, {10, 50, kWhite}}},
    {"emf_null_brush_outline_only",
     [] {
         // The stock null brush leaves the inside unfilled while the pen still draws.
         return EmfRed()
             .CreatePen(2, PS_SOLID, 10, kBlueRef)
             .SelectObject(2)
             .SelectObject(TEmfBuilder::kNullBrush)
             .Rectangle(20, 20, 80, 80)
             .Build();
     },
     {{50, 50, kWhite}, {20, 50, kBlue}}},
    {"emf_polygon16",
     [] {
         // The first argument of Points picks the record, here a polygon, and true selects 16-bit
         // points. The triangle lies above the line y = x - 50, so 90, 10 is inside and 60, 40 is
         // outside.
         return EmfRed().Points(3, {{50, 0}, {100, 0}, {100, 50}}, true).Build();
     },
     {{90, 10, kRed}, {60, 40, kWhite}, {25, 25, kWhite}}},
    {"emf_polygon",
     [] {
         return EmfRed().Points(3, {{50, 0}, {100, 0}, {100, 50}}).Build();
     },
     {{90, 10, kRed}, {60, 40, kWhite}}},
    {"wmf_polygon",
     [] {
         return WmfRed().Polygon({{50, 0}, {100, 0}, {100, 50}}).Placeable(0, 0, 100, 100, 96);
     },
     {{90, 10, kRed}, {60, 40, kWhite}}},
    {"emf_polypolygon_alternate",
     [] {
         // Fill mode 1 alternates, so the inner square is a hole. Mode 2 in the next case fills
         // it, because both squares wind the same way.
         return EmfRed()
             .SetPolyFillMode(1)
             .PolyPolygon(
                 {{{10, 10}, {90, 10}, {90, 90}, {10, 90}}, {{30, 30}, {70, 30}, {70, 70}, {30, 70}}})
             .Build();
     },
     {{20, 50, kRed}, {50, 50, kWhite}, {5, 5, kWhite}}},
    {"emf_polypolygon16_winding",
     [] {
         return EmfRed()
             .SetPolyFillMode(2)
             .PolyPolygon(
                 {{{10, 10}, {90, 10}, {90, 90}, {10, 90}}, {{30, 30}, {70, 30}, {70, 70}, {30, 70}}}, true)
             .Build();
     },
     {{20, 50, kRed}, {50, 50, kRed}, {5, 5, kWhite}}},
    {"wmf_polypolygon_alternate",
     [] {
         return WmfRed()
             .PolyPolygon(
                 {{{10, 10}, {90, 10}, {90, 90}, {10, 90}}, {{30, 30}, {70, 30}, {70, 70}, {30, 70}}})
             .Placeable(0, 0, 100, 100, 96);
     },
     {{20, 50, kRed}, {50, 50, kWhite}}},
    {"emf_polyline16_thick",
     [] {
         // A 10-unit line along y = 50 covers 45..55, so 47 is red and 40 is white.
         return EmfRed()
             .CreatePen(2, PS_SOLID, 10, kRedRef)
             .SelectObject(2)
             .Points(4, {{0, 50}, {100, 50}}, true)
             .Build();
     },
     {{50, 50, kRed}, {50, 47, kRed}, {50, 40, kWhite}}},
    {"wmf_moveto_lineto",
     [] {
         return WmfRed()
             .CreatePen(PS_SOLID, 10, kBlueRef)
             .SelectObject(2)
             .MoveTo(50, 0)
             .LineTo(50, 100)
             .Placeable(0, 0, 100, 100, 96);
     },
     {{50, 50, kBlue}, {40, 50, kWhite}}},
    {"emf_polylineto_from_current_position",
     [] {
         // Polylineto starts from the current position 10, 10 and draws only the top and right
         // sides. The open left side stays white.
         return EmfRed()
             .CreatePen(2, PS_SOLID, 10, kRedRef)
             .SelectObject(2)
             .MoveTo(10, 10)
             .Points(6, {{90, 10}, {90, 90}}, true)
             .Build();
     },
     {{50, 10, kRed}, {90, 50, kRed}, {10, 50, kWhite}, {50, 50, kWhite}}},
    {"emf_polybezier16_straight",
     [] {
         // Control points on the line make the Bezier a straight horizontal stroke.
         return EmfRed()
             .CreatePen(2, PS_SOLID, 10, kRedRef)
             .SelectObject(2)
             .Points(2, {{0, 50}, {30, 50}, {60, 50}, {100, 50}}, true)
             .Build();
     },
     {{50, 50, kRed}, {50, 40, kWhite}}},
    {"emf_polybezierto_after_moveto",
     [] {
         // Polybezierto starts from the MoveTo point 50, 0, which gives a vertical stroke down x =
         // 50.
         return EmfRed()
             .CreatePen(2, PS_SOLID, 10, kRedRef)
             .SelectObject(2)
             .MoveTo(50, 0)
             .Points(5, {{50, 30}, {50, 60}, {50, 100}})
             .Build();
     },
     {{50, 50, kRed}, {40, 50, kWhite}}},
    // The figure is recorded, not drawn: the blue pen must not show along its edges.
    {"emf_path_fill",
     [] {
         // The 10-unit pen would cover 5..15 along the edges, so red at 11 shows the outline was
         // not stroked.
         return EmfRed()
             .CreatePen(2, PS_SOLID, 10, kBlueRef)
             .SelectObject(2)
             .BeginPath()
             .MoveTo(10, 10)
             .Points(6, {{90, 10}, {90, 90}}, true)
             .LineTo(10, 90)
             .CloseFigure()
             .EndPath()
             .FillPath()
             .Build();
     },
     {{50, 50, kRed}, {11, 50, kRed}, {50, 11, kRed}, {5, 5, kWhite}}},
    {"emf_path_stroke",
     [] {
         // Stroking draws only the outline, with the blue pen; the brush does not fill.
         return EmfRed()
             .CreatePen(2, PS_SOLID, 10, kBlueRef)
             .SelectObject(2)
             .BeginPath()
             .Rectangle(10, 10, 90, 90)
             .EndPath()
             .StrokePath()
             .Build();
     },
     {{50, 50, kWhite}, {10, 50, kBlue}, {50, 90, kBlue}}},
    {"emf_path_stroke_and_fill_with_bezier",
     [] {
         // Record 63, with zero bounds, strokes and fills the path. The inside is red and the
         // edges blue, including the Bezier top edge.
         return EmfRed()
             .CreatePen(2, PS_SOLID, 10, kBlueRef)
             .SelectObject(2)
             .BeginPath()
             .MoveTo(10, 10)
             .Points(5, {{40, 10}, {60, 10}, {90, 10}})
             .LineTo(90, 90)
             .LineTo(10, 90)
             .CloseFigure()
             .EndPath()
             .Record(63, {0, 0, 0, 0})
             .Build();
     },
     {{50, 50, kRed}, {10, 50, kBlue}, {50, 10, kBlue}}},
    {"emf_path_aborted",
     [] { return EmfRed().BeginPath().Rectangle(10, 10, 90, 90).AbortPath().FillPath().Build(); },
     {{50, 50, kWhite}}},
    {"emf_path_unfinished_not_filled",
     [] { return EmfRed().BeginPath().Rectangle(10, 10, 90, 90).FillPath().Build(); },
     {{50, 50, kWhite}}},
    {"emf_text_opaque_rectangle",
     [] {
         // An empty string with option 2 and a rectangle paints only that rectangle, in the
         // background colour.
         return EmfRed().SetBkColor(kGreenRef).TextOut(0, 0, u"", 2, {50, 0, 100, 50}).Build();
     },
     TopRightOnly(kGreen)},
    {"wmf_text_opaque_rectangle",
     [] {
         // The same in a WMF, with the rectangle given in the 1000-unit box.
         return Box1000(WmfRed().SetBkColor(kGreenRef).ExtTextOut(0, 0, 2, {500, 0, 1000, 500}, ""));
     },
     TopRightOnly(kGreen)},
};

class MetafileDraw : public ::testing::TestWithParam<TDrawCase> {};

// Builds the bytes, loads them, renders them at 100 x 100 on white and checks each probe.
TEST_P(MetafileDraw, PaintsWhereExpected) {
    const TDrawCase& c = GetParam();
    ExpectProbes(Render(LoadBytes(c.Make())), c.Probes);
}

// Names each instantiated case by its row's Name, with Mapping, State or Shapes as prefix.
const auto kCaseName = [](const auto& row) { return std::string(row.param.Name); };
INSTANTIATE_TEST_SUITE_P(Mapping, MetafileDraw, ::testing::ValuesIn(kMappingCases), kCaseName);
INSTANTIATE_TEST_SUITE_P(State, MetafileDraw, ::testing::ValuesIn(kStateCases), kCaseName);
INSTANTIATE_TEST_SUITE_P(Shapes, MetafileDraw, ::testing::ValuesIn(kShapeCases), kCaseName);

// ---- The target rectangle.

TEST(MetafileTarget, PictureIsStretchedIntoRectAndClippedToIt) {
    // The second rectangle reaches far outside the frame; nothing may land outside the target.
    const TMetafile metafile =
        LoadBytes(EmfRed().Rectangle(0, 0, 50, 100).Rectangle(-500, 40, 500, 60).Build());
    // The picture is squeezed into 40 x 60 pixels at 50, 20. The left half becomes 50..70 by
    // 20..80. The bar's y 40..60 becomes 44..56, twelve rows, cut at x 50 and 90. The red count is
    // the 20 x 60 half plus the 20 x 12 of bar to its right.
    const QImage image = Render(metafile, 100, 100, QRectF(50, 20, 40, 60));
    ExpectProbes(image, {{55, 25, kRed},
                         {69, 75, kRed},
                         {75, 30, kWhite},
                         {85, 50, kRed},
                         {45, 50, kWhite},
                         {95, 50, kWhite},
                         {60, 10, kWhite},
                         {60, 90, kWhite}});
    EXPECT_EQ(CountColor(image, kRed), 20 * 60 + 20 * 12);
}

TEST(MetafileTarget, FollowsThePaintersTransformAndKeepsItsState) {
    const TMetafile metafile = LoadBytes(EmfRed().Rectangle(50, 0, 100, 50).Build());
    QImage image(200, 200, QImage::Format_RGB32);
    image.fill(kWhite);
    QPainter painter(&image);
    // The painter's translation moves the picture to 100, 100, so the top-right red quarter lands
    // at 150..200 by 100..150.
    painter.translate(100, 100);
    painter.setPen(QColor(kBlue));
    const QTransform before = painter.transform();
    // Draw must leave the painter's transform, pen and clipping as it found them.
    metafile.Draw(painter, QRectF(0, 0, 100, 100));
    EXPECT_EQ(painter.transform(), before);
    EXPECT_EQ(painter.pen().color(), QColor(kBlue));
    EXPECT_FALSE(painter.hasClipping());
    painter.end();
    ExpectProbes(image, {{175, 125, kRed}, {125, 125, kWhite}, {75, 25, kWhite}});
}

TEST(MetafileTarget, EmptyRectDrawsNothing) {
    const TMetafile metafile = LoadBytes(EmfRed().Rectangle(0, 0, 100, 100).Build());
    // A zero-width target and an empty metafile both leave every pixel white.
    EXPECT_EQ(CountColor(Render(metafile, 100, 100, QRectF(10, 10, 0, 50)), kWhite), 100 * 100);
    EXPECT_EQ(CountColor(Render(TMetafile()), kWhite), 100 * 100);
}

// ---- Hatches and the background mode.

TEST(MetafileHatch, OpaqueBackgroundFillsBetweenTheLines) {
    // Background mode 1 leaves the gaps between hatch lines white. Mode 2 fills them with the
    // yellow background colour.
    for (const int mode : {1, 2}) {
        SCOPED_TRACE(mode == 2 ? "opaque" : "transparent");
        // A hatched brush with style 0, whose horizontal lines the row check below expects.
        const TMetafile metafile = LoadBytes(TEmfBuilder()
                                                 .SelectObject(TEmfBuilder::kNullPen)
                                                 .CreateBrush(1, BS_HATCHED, kBlueRef, 0)
                                                 .SelectObject(1)
                                                 .SetBkColor(ColorRef(255, 255, 0))
                                                 .SetBkMode(mode)
                                                 .Rectangle(0, 0, 100, 100)
                                                 .Build());
        const QImage image = Render(metafile);
        const QRect inside(10, 10, 80, 80);
        EXPECT_GT(CountColor(image, kBlue, inside), 0);
        EXPECT_EQ(CountColor(image, mode == 2 ? kWhite : kYellow, inside), 0);
        EXPECT_GT(CountColor(image, mode == 2 ? kYellow : kWhite, inside), 0);
        // Horizontal hatching: every row is either all line or all background.
        for (int y = 10; y < 90; ++y)
            EXPECT_TRUE(CountColor(image, kBlue, QRect(10, y, 80, 1)) % 80 == 0) << "row " << y;
    }
}

// ---- Text. Glyphs need a font; the test machine has at least one.

class MetafileText : public ::testing::Test {
protected:
    // Glyph tests are skipped rather than failed on a machine without fonts.
    void SetUp() override {
        if (QFontDatabase::families().isEmpty())
            GTEST_SKIP() << "no fonts installed";
    }

    // The box around every pixel of colour, or an empty rect.
    static QRect InkBox(const QImage& image, QRgb color) {
        // Compares only the low 24 bits, so alpha does not matter. The box grows to take in each
        // matching pixel.
        QRect box;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if ((image.pixel(x, y) & 0xFFFFFF) == (color & 0xFFFFFF))
                    box |= QRect(x, y, 1, 1);
        return box;
    }

    // One TextOut of blue text on a green background at height -30, with the given alignment,
    // background mode and advances. The reference point is x, 50.
    static TMetafile Text(int align, int mode = 1, const std::vector<int>& dx = {},
                          const std::u16string& text = u"HH", int x = 50) {
        return LoadBytes(TEmfBuilder()
                             .CreateFont(1, -30, u"DejaVu Sans")
                             .SelectObject(1)
                             .SetTextColor(kBlueRef)
                             .SetBkColor(kGreenRef)
                             .SetBkMode(mode)
                             .SetTextAlign(align)
                             .TextOut(x, 50, text, 0, {0, 0, 0, 0}, dx)
                             .Build());
    }
};

TEST_F(MetafileText, AlignmentPlacesTheTextAroundTheReference) {
    // Alignment 0 is top-left, 2 is right, 6 is centre and 8 is bottom.
    const QRect left = InkBox(Render(Text(0)), kBlue);
    const QRect right = InkBox(Render(Text(2)), kBlue);
    const QRect center = InkBox(Render(Text(6)), kBlue);
    const QRect bottom = InkBox(Render(Text(8)), kBlue);
    ASSERT_FALSE(left.isEmpty());
    EXPECT_GE(left.left(), 50);
    EXPECT_GE(left.top(), 50); // top alignment: the text hangs below the reference
    EXPECT_LE(right.right(), 50);
    EXPECT_LT(center.left(), 50);
    EXPECT_GT(center.right(), 50);
    EXPECT_LE(bottom.bottom(), 50);
    EXPECT_NEAR(left.height(), 22, 4); // cap height of a 30-pixel font
}

TEST_F(MetafileText, AdvancesPlaceEachCharacter) {
    // The same H at x 10, once alone and once followed by a second H placed 40 pixels on.
    const QRect one = InkBox(Render(Text(0, 1, {}, u"H", 10)), kBlue);
    const QRect spread = InkBox(Render(Text(0, 1, {40, 40}, u"HH", 10)), kBlue);
    const QRect centred = InkBox(Render(Text(6, 1, {40, 40}, u"HH", 50)), kBlue);
    ASSERT_FALSE(one.isEmpty());
    EXPECT_EQ(spread.left(), one.left());
    EXPECT_EQ(spread.right(), one.right() + 40);
    // From 50, centred on the 80 pixels the advances add up to: it starts at 10 like the others.
    EXPECT_NEAR(centred.left(), one.left(), 1);
}

TEST_F(MetafileText, OpaqueModeFillsTheCells) {
    // Transparent mode paints no background at all.
    EXPECT_EQ(CountColor(Render(Text(0, 1)), kGreen), 0);
    const QImage opaque = Render(Text(0, 2));
    const QRect cells = InkBox(opaque, kGreen);
    ASSERT_FALSE(cells.isEmpty());
    EXPECT_TRUE(cells.contains(InkBox(opaque, kBlue)));
    // With top-left alignment, the cells begin at the reference point 50, 50.
    EXPECT_EQ(cells.left(), 50);
    EXPECT_EQ(cells.top(), 50);
}

TEST_F(MetafileText, StaysUprightWhenYCountsUp) {
    // The same reference point and height, once with y down and once with y up.
    const auto make = [](bool yUp) {
        // The y-up window's origin 0, 100 and height -100 put logical y 70 where the y-down window
        // puts 30. The same text must therefore render identically, pixel for pixel.
        TEmfBuilder b;
        b.SetMapMode(8).SetViewportExt(100, 100);
        if (yUp)
            b.SetWindowOrg(0, 100).SetWindowExt(100, -100);
        else
            b.SetWindowExt(100, 100);
        b.CreateFont(1, -30, u"DejaVu Sans").SelectObject(1).SetTextColor(kBlueRef).SetBkMode(1);
        return LoadBytes(b.TextOut(20, yUp ? 70 : 30, u"Lj").Build());
    };
    const QImage down = Render(make(false));
    EXPECT_GT(CountColor(down, kBlue), 0);
    EXPECT_EQ(Render(make(true)), down);
}

TEST_F(MetafileText, WmfTextOutUsesTheSelectedFont) {
    const auto make = [](int height) {
        // WMF fonts are given by height, so -20 against -60 should give ink about three times
        // taller.
        return LoadBytes(TWmfBuilder()
                             .CreateFont(height, "DejaVu Sans")
                             .SelectObject(0)
                             .SetTextColor(kBlueRef)
                             .SetBkMode(1)
                             .TextOut(10, 10, "H")
                             .Placeable(0, 0, 100, 100, 96));
    };
    const QRect small = InkBox(Render(make(-20)), kBlue);
    const QRect large = InkBox(Render(make(-60)), kBlue);
    ASSERT_FALSE(small.isEmpty());
    EXPECT_NEAR(static_cast<double>(large.height()) / small.height(), 3.0, 0.3);
    EXPECT_GE(small.left(), 10);
    EXPECT_GE(small.top(), 10);
}

TEST_F(MetafileText, UpdateCurrentPositionChainsTexts) {
    const auto make = [](bool second) {
        TEmfBuilder b;
        b.CreateFont(1, -30, u"DejaVu Sans").SelectObject(1).SetTextColor(kBlueRef).SetBkMode(1);
        // Alignment 1 makes TextOut start at the current position and ignore its own 0, 0. After
        // the MoveTo, the first H begins at 5, 30.
        b.SetTextAlign(1).MoveTo(5, 30).TextOut(0, 0, u"H");
        if (second)
            b.SetTextColor(kRedRef).TextOut(0, 0, u"H");
        return LoadBytes(b.Build());
    };
    const QImage image = Render(make(true));
    const QRect first = InkBox(image, kBlue);
    const QRect second = InkBox(image, kRed);
    ASSERT_FALSE(first.isEmpty());
    ASSERT_FALSE(second.isEmpty());
    EXPECT_GE(first.left(), 5);
    // The second H starts where the first left the current position, on the same line.
    EXPECT_GT(second.left(), first.right());
    EXPECT_EQ(second.top(), first.top());
}

} // namespace
} // namespace tintwell::test
