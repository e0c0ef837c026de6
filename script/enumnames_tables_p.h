// The name tables of the enumerations that cross the script boundary, one
// ordered table per enumeration: reading compares names in table order,
// writing takes the first Written row of a value. Private to enumnames*.cpp
// and the tests.
#ifndef ENUMNAMES_TABLES_P_H
#define ENUMNAMES_TABLES_P_H

#include <QBoxLayout>
#include <QFont>
#include <QGradient>
#include <QImage>
#include <QLayout>
#include <QPainter>
#include <QSizePolicy>
#include <QSlider>
#include <QXmlStreamReader>
#include <QString>
#include <Qt>

#include <cstddef>

namespace enumnames {

// Each row carries one of these kinds, and the kind decides which of the three lookup templates
// below can see the row: valueOf reads rows of every kind, nameOf considers only Written rows, and
// hasRemovedName considers only Removed rows.
enum RowKind {
    // nameOf stops at the first Written row whose value matches, so if a table held two Written
    // rows of one value, the later name would be read but never written.
    Written, // read and written
    // valueOf returns an Alias row's value just as it would a Written row's; the only difference
    // is that nameOf skips it. For example, in kFontStyleHints reading "SansSerif" yields
    // QFont::SansSerif, and writing that value returns "Helvetica" because the two enumerators
    // share a value.
    Alias,   // read only: another row of the same value is written
    // valueOf still matches the name of a Removed row, but it returns the caller's fallback
    // instead of the row's value. An unknown text also gets the fallback, so only hasRemovedName
    // can tell the two apart.
    Removed, // a Qt 4 name that Qt 5 lacks: it reads as nothing, and callers
             // that apply a name leave the setting alone (isRemovedQtName)
};

// A table row pairs one script-side name with one enumerator. The tables are plain constexpr
// arrays, so each template below takes the table length N from the array type and iterates with a
// range-for.
template <typename E>
struct Row
{
    // Points to a string literal, so the tables own no memory. It is compared with the script text
    // through QLatin1String, exactly and case-sensitively, and nameOf returns it as the written
    // text.
    const char *name;
    // nameOf checks the kind before it compares the value, and valueOf returns the fallback before
    // it reads the value when the row is Removed. So on a Removed row this field is never read
    // out.
    E value; // for Removed rows the default value, never used
    // Set per row, not per table, so one table can mix readable aliases and retired names with its
    // written names.
    RowKind kind;
};

// Some rows name enumerators that Qt 5 deprecates but still has.
QT_WARNING_PUSH
QT_WARNING_DISABLE_DEPRECATED

// ---- Painting (the Qt namespace)

// Only the smooth mode is compared: every other text is the fast one.
inline constexpr Row<Qt::TransformationMode> kTransformationModes[] = {
    {"SmoothTransformation", Qt::SmoothTransformation, Written},
};

// Both rows are Written and their values differ, so each orientation round-trips: "Vertical" reads
// as Qt::Vertical, and Qt::Vertical writes "Vertical".
inline constexpr Row<Qt::Orientation> kOrientations[] = {
    {"Horizontal", Qt::Horizontal, Written},
    {"Vertical", Qt::Vertical, Written},
};

// The "UniteClip" row is Removed, so valueOf(kClipOperations, "UniteClip", Qt::NoClip) matches the
// fourth row and returns Qt::NoClip rather than Qt::ReplaceClip. nameOf(Qt::ReplaceClip) still
// returns "ReplaceClip" because it passes over the Removed row.
inline constexpr Row<Qt::ClipOperation> kClipOperations[] = {
    {"NoClip", Qt::NoClip, Written},
    {"ReplaceClip", Qt::ReplaceClip, Written},
    {"IntersectClip", Qt::IntersectClip, Written},
    {"UniteClip", Qt::ReplaceClip, Removed},
};

// Single flags; sets are read and written in this order too.
inline constexpr Row<Qt::AlignmentFlag> kAlignmentFlags[] = {
    {"AlignLeft", Qt::AlignLeft, Written},
    {"AlignRight", Qt::AlignRight, Written},
    {"AlignTop", Qt::AlignTop, Written},
    {"AlignBottom", Qt::AlignBottom, Written},
    {"AlignCenter", Qt::AlignCenter, Written},
    {"AlignHCenter", Qt::AlignHCenter, Written},
    {"AlignVCenter", Qt::AlignVCenter, Written},
    {"AlignJustify", Qt::AlignJustify, Written},
    {"AlignAbsolute", Qt::AlignAbsolute, Written},
};

// Both directions search by name or by value and never index by position, so the order of rows
// here has no effect on results. For example, the gradient patterns can be listed in any order.
inline constexpr Row<Qt::BrushStyle> kBrushStyles[] = {
    {"NoBrush", Qt::NoBrush, Written},
    {"SolidPattern", Qt::SolidPattern, Written},
    {"Dense1Pattern", Qt::Dense1Pattern, Written},
    {"Dense2Pattern", Qt::Dense2Pattern, Written},
    {"Dense3Pattern", Qt::Dense3Pattern, Written},
    {"Dense4Pattern", Qt::Dense4Pattern, Written},
    {"Dense5Pattern", Qt::Dense5Pattern, Written},
    {"Dense6Pattern", Qt::Dense6Pattern, Written},
    {"Dense7Pattern", Qt::Dense7Pattern, Written},
    {"HorPattern", Qt::HorPattern, Written},
    {"VerPattern", Qt::VerPattern, Written},
    {"CrossPattern", Qt::CrossPattern, Written},
    {"BDiagPattern", Qt::BDiagPattern, Written},
    {"FDiagPattern", Qt::FDiagPattern, Written},
    {"DiagCrossPattern", Qt::DiagCrossPattern, Written},
    {"LinearGradientPattern", Qt::LinearGradientPattern, Written},
    {"ConicalGradientPattern", Qt::ConicalGradientPattern, Written},
    {"RadialGradientPattern", Qt::RadialGradientPattern, Written},
    {"TexturePattern", Qt::TexturePattern, Written},
};

// Each style has exactly one Written row, so reading a name and writing its value back gives the
// same text. A style value without a row writes the caller's fallback.
inline constexpr Row<Qt::PenStyle> kPenStyles[] = {
    {"NoPen", Qt::NoPen, Written},
    {"SolidLine", Qt::SolidLine, Written},
    {"DashLine", Qt::DashLine, Written},
    {"DotLine", Qt::DotLine, Written},
    {"DashDotLine", Qt::DashDotLine, Written},
    {"DashDotDotLine", Qt::DashDotDotLine, Written},
    {"CustomDashLine", Qt::CustomDashLine, Written},
};

// Three Written rows with distinct values; a cap style outside them writes the fallback text.
inline constexpr Row<Qt::PenCapStyle> kPenCapStyles[] = {
    {"FlatCap", Qt::FlatCap, Written},
    {"SquareCap", Qt::SquareCap, Written},
    {"RoundCap", Qt::RoundCap, Written},
};

// Each join style has one Written row, so reading and writing are inverse for the four names
// listed.
inline constexpr Row<Qt::PenJoinStyle> kPenJoinStyles[] = {
    {"MiterJoin", Qt::MiterJoin, Written},
    {"BevelJoin", Qt::BevelJoin, Written},
    {"RoundJoin", Qt::RoundJoin, Written},
    {"SvgMiterJoin", Qt::SvgMiterJoin, Written},
};

// ---- Windows and widgets (the Qt namespace)

// The type part of window flags.
inline constexpr Row<Qt::WindowType> kWindowTypes[] = {
    {"Widget", Qt::Widget, Written},
    {"Window", Qt::Window, Written},
    {"Dialog", Qt::Dialog, Written},
    {"Sheet", Qt::Sheet, Written},
    {"Drawer", Qt::Drawer, Written},
    {"Popup", Qt::Popup, Written},
    {"Tool", Qt::Tool, Written},
    {"ToolTip", Qt::ToolTip, Written},
    {"SplashScreen", Qt::SplashScreen, Written},
    {"Desktop", Qt::Desktop, Written},
    {"SubWindow", Qt::SubWindow, Written},
};

// The hint part of window flags, in reading and writing order.
inline constexpr Row<Qt::WindowType> kWindowHints[] = {
    {"MSWindowsFixedSizeDialogHint", Qt::MSWindowsFixedSizeDialogHint, Written},
    {"MSWindowsOwnDC", Qt::MSWindowsOwnDC, Written},
    {"X11BypassWindowManagerHint", Qt::X11BypassWindowManagerHint, Written},
    {"FramelessWindowHint", Qt::FramelessWindowHint, Written},
    {"CustomizeWindowHint", Qt::CustomizeWindowHint, Written},
    {"WindowTitleHint", Qt::WindowTitleHint, Written},
    {"WindowSystemMenuHint", Qt::WindowSystemMenuHint, Written},
    {"WindowMinimizeButtonHint", Qt::WindowMinimizeButtonHint, Written},
    {"WindowMaximizeButtonHint", Qt::WindowMaximizeButtonHint, Written},
    {"WindowMinMaxButtonsHint", Qt::WindowMinMaxButtonsHint, Written},
    {"WindowCloseButtonHint", Qt::WindowCloseButtonHint, Written},
    {"WindowContextHelpButtonHint", Qt::WindowContextHelpButtonHint, Written},
    {"MacWindowToolBarButtonHint", Qt::MacWindowToolBarButtonHint, Written},
    {"BypassGraphicsProxyWidget", Qt::BypassGraphicsProxyWidget, Written},
    {"WindowShadeButtonHint", Qt::WindowShadeButtonHint, Written},
    {"WindowStaysOnTopHint", Qt::WindowStaysOnTopHint, Written},
    {"WindowStaysOnBottomHint", Qt::WindowStaysOnBottomHint, Written},
    {"WindowOkButtonHint", Qt::Widget, Removed},
    {"WindowCancelButtonHint", Qt::Widget, Removed},
    {"WindowSoftkeysVisibleHint", Qt::Widget, Removed},
    {"WindowSoftkeysRespondHint", Qt::Widget, Removed},
};

// nameOf compares whole values, so a state made of two flags (minimized and active, say) matches
// no row as a single value. It gets the fallback unless the caller splits the flags first.
inline constexpr Row<Qt::WindowState> kWindowStates[] = {
    {"WindowNoState", Qt::WindowNoState, Written},
    {"WindowMinimized", Qt::WindowMinimized, Written},
    {"WindowMaximized", Qt::WindowMaximized, Written},
    {"WindowFullScreen", Qt::WindowFullScreen, Written},
    {"WindowActive", Qt::WindowActive, Written},
};

// Three Written rows with one value each, so a modality read from its name is written back under
// the same name.
inline constexpr Row<Qt::WindowModality> kWindowModalities[] = {
    {"NonModal", Qt::NonModal, Written},
    {"WindowModal", Qt::WindowModal, Written},
    {"ApplicationModal", Qt::ApplicationModal, Written},
};

// WA_OpaquePaintEvent is an Alias, so it reads as its value, and writing that value returns the
// Written row that shares it. The Removed rows hold Qt::WA_Disabled only to fill the field;
// reading their names gives the caller's fallback.
inline constexpr Row<Qt::WidgetAttribute> kWidgetAttributes[] = {
    {"WA_AcceptDrops", Qt::WA_AcceptDrops, Written},
    {"WA_AlwaysShowToolTips", Qt::WA_AlwaysShowToolTips, Written},
    {"WA_ContentsPropagated", Qt::WA_ContentsPropagated, Written},
    {"WA_CustomWhatsThis", Qt::WA_CustomWhatsThis, Written},
    {"WA_DeleteOnClose", Qt::WA_DeleteOnClose, Written},
    {"WA_Disabled", Qt::WA_Disabled, Written},
    {"WA_DontShowOnScreen", Qt::WA_DontShowOnScreen, Written},
    {"WA_ForceDisabled", Qt::WA_ForceDisabled, Written},
    {"WA_GroupLeader", Qt::WA_GroupLeader, Written},
    {"WA_Hover", Qt::WA_Hover, Written},
    {"WA_InputMethodEnabled", Qt::WA_InputMethodEnabled, Written},
    {"WA_KeyboardFocusChange", Qt::WA_KeyboardFocusChange, Written},
    {"WA_KeyCompression", Qt::WA_KeyCompression, Written},
    {"WA_LayoutOnEntireRect", Qt::WA_LayoutOnEntireRect, Written},
    {"WA_LayoutUsesWidgetRect", Qt::WA_LayoutUsesWidgetRect, Written},
    {"WA_Mapped", Qt::WA_Mapped, Written},
    {"WA_MouseNoMask", Qt::WA_MouseNoMask, Written},
    {"WA_MouseTracking", Qt::WA_MouseTracking, Written},
    {"WA_Moved", Qt::WA_Moved, Written},
    {"WA_MSWindowsUseDirect3D", Qt::WA_MSWindowsUseDirect3D, Written},
    {"WA_NoBackground", Qt::WA_NoBackground, Written},
    {"WA_NoChildEventsForParent", Qt::WA_NoChildEventsForParent, Written},
    {"WA_NoChildEventsFromChildren", Qt::WA_NoChildEventsFromChildren, Written},
    {"WA_NoMouseReplay", Qt::WA_NoMouseReplay, Written},
    {"WA_NoMousePropagation", Qt::WA_NoMousePropagation, Written},
    {"WA_TransparentForMouseEvents", Qt::WA_TransparentForMouseEvents, Written},
    {"WA_NoSystemBackground", Qt::WA_NoSystemBackground, Written},
    {"WA_OpaquePaintEvent", Qt::WA_OpaquePaintEvent, Alias},
    {"WA_OutsideWSRange", Qt::WA_OutsideWSRange, Written},
    {"WA_PaintOnScreen", Qt::WA_PaintOnScreen, Written},
    {"WA_PaintOutsidePaintEvent", Qt::WA_Disabled, Removed},
    {"WA_PaintUnclipped", Qt::WA_PaintUnclipped, Written},
    {"WA_PendingMoveEvent", Qt::WA_PendingMoveEvent, Written},
    {"WA_PendingResizeEvent", Qt::WA_PendingResizeEvent, Written},
    {"WA_QuitOnClose", Qt::WA_QuitOnClose, Written},
    {"WA_Resized", Qt::WA_Resized, Written},
    {"WA_RightToLeft", Qt::WA_RightToLeft, Written},
    {"WA_SetCursor", Qt::WA_SetCursor, Written},
    {"WA_SetFont", Qt::WA_SetFont, Written},
    {"WA_SetPalette", Qt::WA_SetPalette, Written},
    {"WA_SetStyle", Qt::WA_SetStyle, Written},
    {"WA_ShowModal", Qt::WA_ShowModal, Written},
    {"WA_StaticContents", Qt::WA_StaticContents, Written},
    {"WA_StyleSheet", Qt::WA_StyleSheet, Written},
    {"WA_TranslucentBackground", Qt::WA_TranslucentBackground, Written},
    {"WA_UnderMouse", Qt::WA_UnderMouse, Written},
    {"WA_UpdatesDisabled", Qt::WA_UpdatesDisabled, Written},
    {"WA_WindowModified", Qt::WA_WindowModified, Written},
    {"WA_WindowPropagation", Qt::WA_WindowPropagation, Written},
    {"WA_SetLocale", Qt::WA_SetLocale, Written},
    {"WA_StyledBackground", Qt::WA_StyledBackground, Written},
    {"WA_ShowWithoutActivating", Qt::WA_ShowWithoutActivating, Written},
    {"WA_NativeWindow", Qt::WA_NativeWindow, Written},
    {"WA_DontCreateNativeAncestors", Qt::WA_DontCreateNativeAncestors, Written},
    {"WA_AcceptTouchEvents", Qt::WA_AcceptTouchEvents, Written},
    {"WA_TouchPadAcceptSingleTouchEvents", Qt::WA_TouchPadAcceptSingleTouchEvents, Written},
    {"WA_MergeSoftkeys", Qt::WA_Disabled, Removed},
    {"WA_MergeSoftkeysRecursively", Qt::WA_Disabled, Removed},
    {"WA_LockPortraitOrientation", Qt::WA_Disabled, Removed},
    {"WA_LockLandscapeOrientation", Qt::WA_Disabled, Removed},
    {"WA_AutoOrientation", Qt::WA_Disabled, Removed},
    {"WA_X11DoNotAcceptFocus", Qt::WA_X11DoNotAcceptFocus, Written},
    {"WA_X11NetWmWindowTypeDesktop", Qt::WA_X11NetWmWindowTypeDesktop, Written},
    {"WA_X11NetWmWindowTypeDock", Qt::WA_X11NetWmWindowTypeDock, Written},
    {"WA_X11NetWmWindowTypeToolBar", Qt::WA_X11NetWmWindowTypeToolBar, Written},
    {"WA_X11NetWmWindowTypeUtility", Qt::WA_X11NetWmWindowTypeUtility, Written},
    {"WA_X11NetWmWindowTypeSplash", Qt::WA_X11NetWmWindowTypeSplash, Written},
    {"WA_X11NetWmWindowTypeDialog", Qt::WA_X11NetWmWindowTypeDialog, Written},
    {"WA_X11NetWmWindowTypeDropDownMenu", Qt::WA_X11NetWmWindowTypeDropDownMenu, Written},
    {"WA_X11NetWmWindowTypePopupMenu", Qt::WA_X11NetWmWindowTypePopupMenu, Written},
    {"WA_X11NetWmWindowTypeToolTip", Qt::WA_X11NetWmWindowTypeToolTip, Written},
    {"WA_X11NetWmWindowTypeNotification", Qt::WA_X11NetWmWindowTypeNotification, Written},
    {"WA_X11NetWmWindowTypeCombo", Qt::WA_X11NetWmWindowTypeCombo, Written},
    {"WA_X11NetWmWindowTypeDND", Qt::WA_X11NetWmWindowTypeDND, Written},
    {"WA_MacFrameworkScaled", Qt::WA_MacFrameworkScaled, Written},
    {"WA_MacAlwaysShowToolWindow", Qt::WA_MacAlwaysShowToolWindow, Written},
    {"WA_MacNoShadow", Qt::WA_MacNoShadow, Written},
    {"WA_MacNoClickThrough", Qt::WA_MacNoClickThrough, Written},
    {"WA_MacOpaqueSizeGrip", Qt::WA_MacOpaqueSizeGrip, Written},
    {"WA_MacShowFocusRect", Qt::WA_MacShowFocusRect, Written},
    {"WA_MacNormalSize", Qt::WA_MacNormalSize, Written},
    {"WA_MacSmallSize", Qt::WA_MacSmallSize, Written},
    {"WA_MacMiniSize", Qt::WA_MacMiniSize, Written},
    {"WA_MacVariableSize", Qt::WA_MacVariableSize, Written},
    {"WA_MacBrushedMetal", Qt::WA_MacBrushedMetal, Written},
};

// Every policy has its own Written row; text other than these five exact names gives the fallback.
inline constexpr Row<Qt::ContextMenuPolicy> kContextMenuPolicies[] = {
    {"NoContextMenu", Qt::NoContextMenu, Written},
    {"PreventContextMenu", Qt::PreventContextMenu, Written},
    {"DefaultContextMenu", Qt::DefaultContextMenu, Written},
    {"ActionsContextMenu", Qt::ActionsContextMenu, Written},
    {"CustomContextMenu", Qt::CustomContextMenu, Written},
};

// NoFocus sits last, but valueOf matches names exactly and each value has a single row, so its
// position changes neither reading nor writing.
inline constexpr Row<Qt::FocusPolicy> kFocusPolicies[] = {
    {"TabFocus", Qt::TabFocus, Written},
    {"ClickFocus", Qt::ClickFocus, Written},
    {"StrongFocus", Qt::StrongFocus, Written},
    {"WheelFocus", Qt::WheelFocus, Written},
    {"NoFocus", Qt::NoFocus, Written},
};

// Eight Written rows with distinct values; a reason without a row writes the caller's fallback.
inline constexpr Row<Qt::FocusReason> kFocusReasons[] = {
    {"MouseFocusReason", Qt::MouseFocusReason, Written},
    {"TabFocusReason", Qt::TabFocusReason, Written},
    {"BacktabFocusReason", Qt::BacktabFocusReason, Written},
    {"ActiveWindowFocusReason", Qt::ActiveWindowFocusReason, Written},
    {"PopupFocusReason", Qt::PopupFocusReason, Written},
    {"ShortcutFocusReason", Qt::ShortcutFocusReason, Written},
    {"MenuBarFocusReason", Qt::MenuBarFocusReason, Written},
    {"OtherFocusReason", Qt::OtherFocusReason, Written},
};

// These names also appear in kBoxLayoutDirections. The table the caller passes fixes the enum
// type, so "LeftToRight" read here yields Qt::LeftToRight, never a box-layout direction.
inline constexpr Row<Qt::LayoutDirection> kLayoutDirections[] = {
    {"LeftToRight", Qt::LeftToRight, Written},
    {"RightToLeft", Qt::RightToLeft, Written},
    {"LayoutDirectionAuto", Qt::LayoutDirectionAuto, Written},
};

// Each shape has one Written row; BitmapCursor is named too, so a cursor built from a pixmap
// writes "BitmapCursor" rather than the fallback.
inline constexpr Row<Qt::CursorShape> kCursorShapes[] = {
    {"ArrowCursor", Qt::ArrowCursor, Written},
    {"UpArrowCursor", Qt::UpArrowCursor, Written},
    {"CrossCursor", Qt::CrossCursor, Written},
    {"WaitCursor", Qt::WaitCursor, Written},
    {"IBeamCursor", Qt::IBeamCursor, Written},
    {"SizeVerCursor", Qt::SizeVerCursor, Written},
    {"SizeHorCursor", Qt::SizeHorCursor, Written},
    {"SizeBDiagCursor", Qt::SizeBDiagCursor, Written},
    {"SizeFDiagCursor", Qt::SizeFDiagCursor, Written},
    {"SizeAllCursor", Qt::SizeAllCursor, Written},
    {"BlankCursor", Qt::BlankCursor, Written},
    {"SplitVCursor", Qt::SplitVCursor, Written},
    {"SplitHCursor", Qt::SplitHCursor, Written},
    {"PointingHandCursor", Qt::PointingHandCursor, Written},
    {"ForbiddenCursor", Qt::ForbiddenCursor, Written},
    {"OpenHandCursor", Qt::OpenHandCursor, Written},
    {"ClosedHandCursor", Qt::ClosedHandCursor, Written},
    {"WhatsThisCursor", Qt::WhatsThisCursor, Written},
    {"BusyCursor", Qt::BusyCursor, Written},
    {"DragMoveCursor", Qt::DragMoveCursor, Written},
    {"DragCopyCursor", Qt::DragCopyCursor, Written},
    {"DragLinkCursor", Qt::DragLinkCursor, Written},
    {"BitmapCursor", Qt::BitmapCursor, Written},
};

// ---- Images and gradients

inline constexpr Row<QImage::Format> kImageFormats[] = {
    {"Format_Invalid", QImage::Format_Invalid, Written},
    {"Format_Mono", QImage::Format_Mono, Written},
    {"Format_MonoLSB", QImage::Format_MonoLSB, Written},
    {"Format_Indexed8", QImage::Format_Indexed8, Written},
    {"Format_RGB32", QImage::Format_RGB32, Written},
    {"Format_ARGB32", QImage::Format_ARGB32, Written},
    {"Format_ARGB32_Premultiplied", QImage::Format_ARGB32_Premultiplied, Written},
    {"Format_RGB16", QImage::Format_RGB16, Written},
    {"Format_ARGB8565_Premultiplied", QImage::Format_ARGB8565_Premultiplied, Written},
    {"Format_RGB666", QImage::Format_RGB666, Written},
    {"Format_ARGB6666_Premultiplied", QImage::Format_ARGB6666_Premultiplied, Written},
    {"Format_RGB555", QImage::Format_RGB555, Written},
    {"Format_ARGB8555_Premultiplied", QImage::Format_ARGB8555_Premultiplied, Written},
    {"Format_RGB888", QImage::Format_RGB888, Written},
    {"Format_RGB444", QImage::Format_RGB444, Written},
    {"Format_ARGB4444_Premultiplied", QImage::Format_ARGB4444_Premultiplied, Written},
    // Formats Qt 5 added: named both ways, so an image read from a file never
    // reads "Format_Invalid".
    {"Format_RGBX8888", QImage::Format_RGBX8888, Written},
    {"Format_RGBA8888", QImage::Format_RGBA8888, Written},
    {"Format_RGBA8888_Premultiplied", QImage::Format_RGBA8888_Premultiplied, Written},
    {"Format_BGR30", QImage::Format_BGR30, Written},
    {"Format_A2BGR30_Premultiplied", QImage::Format_A2BGR30_Premultiplied, Written},
    {"Format_RGB30", QImage::Format_RGB30, Written},
    {"Format_A2RGB30_Premultiplied", QImage::Format_A2RGB30_Premultiplied, Written},
    {"Format_Alpha8", QImage::Format_Alpha8, Written},
    {"Format_Grayscale8", QImage::Format_Grayscale8, Written},
    {"Format_RGBX64", QImage::Format_RGBX64, Written},
    {"Format_RGBA64", QImage::Format_RGBA64, Written},
    {"Format_RGBA64_Premultiplied", QImage::Format_RGBA64_Premultiplied, Written},
    {"Format_Grayscale16", QImage::Format_Grayscale16, Written},
    {"Format_BGR888", QImage::Format_BGR888, Written},
};

// Three coordinate modes, each Written once; any other mode value writes the fallback.
inline constexpr Row<QGradient::CoordinateMode> kGradientCoordinateModes[] = {
    {"LogicalMode", QGradient::LogicalMode, Written},
    {"StretchToDeviceMode", QGradient::StretchToDeviceMode, Written},
    {"ObjectBoundingMode", QGradient::ObjectBoundingMode, Written},
};

// Each spread has one Written row, so a name read here writes back unchanged.
inline constexpr Row<QGradient::Spread> kGradientSpreads[] = {
    {"PadSpread", QGradient::PadSpread, Written},
    {"RepeatSpread", QGradient::RepeatSpread, Written},
    {"ReflectSpread", QGradient::ReflectSpread, Written},
};

// NoGradient is listed last, but since lookups search rather than index, its position does not
// matter.
inline constexpr Row<QGradient::Type> kGradientTypes[] = {
    {"LinearGradient", QGradient::LinearGradient, Written},
    {"RadialGradient", QGradient::RadialGradient, Written},
    {"ConicalGradient", QGradient::ConicalGradient, Written},
    {"NoGradient", QGradient::NoGradient, Written},
};

// ---- Fonts

inline constexpr Row<QFont::Capitalization> kFontCapitalizations[] = {
    {"MixedCase", QFont::MixedCase, Written},
    {"AllUppercase", QFont::AllUppercase, Written},
    {"AllLowercase", QFont::AllLowercase, Written},
    {"SmallCaps", QFont::SmallCaps, Written},
    {"Capitalize", QFont::Capitalize, Written},
};

// Four Written rows; a hinting text not spelled exactly as one of them reads as the fallback.
inline constexpr Row<QFont::HintingPreference> kFontHintingPreferences[] = {
    {"PreferDefaultHinting", QFont::PreferDefaultHinting, Written},
    {"PreferNoHinting", QFont::PreferNoHinting, Written},
    {"PreferVerticalHinting", QFont::PreferVerticalHinting, Written},
    {"PreferFullHinting", QFont::PreferFullHinting, Written},
};

// Two Written rows; other text reads as the caller's fallback.
inline constexpr Row<QFont::SpacingType> kFontSpacingTypes[] = {
    {"PercentageSpacing", QFont::PercentageSpacing, Written},
    {"AbsoluteSpacing", QFont::AbsoluteSpacing, Written},
};

// nameOf compares exact values, so a stretch value that lies between two named stretches matches
// no row and writes the fallback text.
inline constexpr Row<QFont::Stretch> kFontStretches[] = {
    {"UltraCondensed", QFont::UltraCondensed, Written},
    {"ExtraCondensed", QFont::ExtraCondensed, Written},
    {"Condensed", QFont::Condensed, Written},
    {"SemiCondensed", QFont::SemiCondensed, Written},
    {"Unstretched", QFont::Unstretched, Written},
    {"SemiExpanded", QFont::SemiExpanded, Written},
    {"Expanded", QFont::Expanded, Written},
    {"ExtraExpanded", QFont::ExtraExpanded, Written},
    {"UltraExpanded", QFont::UltraExpanded, Written},
};

// Three Written rows with distinct values; reading and writing are inverse for them.
inline constexpr Row<QFont::Style> kFontStyles[] = {
    {"StyleNormal", QFont::StyleNormal, Written},
    {"StyleItalic", QFont::StyleItalic, Written},
    {"StyleOblique", QFont::StyleOblique, Written},
};

// Each Alias row precedes the Written row of the same value. valueOf accepts either name, but
// nameOf skips the alias, so QFont::Serif writes "Times" and QFont::TypeWriter writes "Courier".
inline constexpr Row<QFont::StyleHint> kFontStyleHints[] = {
    {"AnyStyle", QFont::AnyStyle, Written},
    {"SansSerif", QFont::SansSerif, Alias},
    {"Helvetica", QFont::Helvetica, Written},
    {"Serif", QFont::Serif, Alias},
    {"Times", QFont::Times, Written},
    {"TypeWriter", QFont::TypeWriter, Alias},
    {"Courier", QFont::Courier, Written},
    {"OldEnglish", QFont::OldEnglish, Alias},
    {"Decorative", QFont::Decorative, Written},
    {"Monospace", QFont::Monospace, Written},
    {"Fantasy", QFont::Fantasy, Written},
    {"Cursive", QFont::Cursive, Written},
    {"System", QFont::System, Written},
};

// Only these five weights have names. A weight equal to none of them matches no row in nameOf and
// writes the fallback, and text naming another weight reads as the fallback.
inline constexpr Row<QFont::Weight> kFontWeights[] = {
    {"Light", QFont::Light, Written},
    {"Normal", QFont::Normal, Written},
    {"DemiBold", QFont::DemiBold, Written},
    {"Bold", QFont::Bold, Written},
    {"Black", QFont::Black, Written},
};

// The flag part of a font style strategy.
inline constexpr Row<QFont::StyleStrategy> kFontStyleStrategyFlags[] = {
    {"PreferMatch", QFont::PreferMatch, Written},
    {"PreferQuality", QFont::PreferQuality, Written},
    {"ForceIntegerMetrics", QFont::ForceIntegerMetrics, Written},
};

// The strategy part of a font style strategy, in reading and writing order.
inline constexpr Row<QFont::StyleStrategy> kFontStyleStrategies[] = {
    {"PreferDefault", QFont::PreferDefault, Written},
    {"PreferBitmap", QFont::PreferBitmap, Written},
    {"PreferDevice", QFont::PreferDevice, Written},
    {"PreferOutline", QFont::PreferOutline, Written},
    {"ForceOutline", QFont::ForceOutline, Written},
    {"NoAntialias", QFont::NoAntialias, Written},
    {"PreferAntialias", QFont::PreferAntialias, Written},
    {"OpenGLCompatible", QFont::OpenGLCompatible, Written},
    {"NoFontMerging", QFont::NoFontMerging, Written},
};

// ---- Layouts

inline constexpr Row<QLayout::SizeConstraint> kLayoutSizeConstraints[] = {
    {"SetDefaultConstraint", QLayout::SetDefaultConstraint, Written},
    {"SetFixedSize", QLayout::SetFixedSize, Written},
    {"SetMinimumSize", QLayout::SetMinimumSize, Written},
    {"SetMaximumSize", QLayout::SetMaximumSize, Written},
    {"SetMinAndMaxSize", QLayout::SetMinAndMaxSize, Written},
    {"SetNoConstraint", QLayout::SetNoConstraint, Written},
};

// Shares its first two names with kLayoutDirections. The table argument picks the type, so valueOf
// here yields a QBoxLayout::Direction.
inline constexpr Row<QBoxLayout::Direction> kBoxLayoutDirections[] = {
    {"LeftToRight", QBoxLayout::LeftToRight, Written},
    {"RightToLeft", QBoxLayout::RightToLeft, Written},
    {"TopToBottom", QBoxLayout::TopToBottom, Written},
    {"BottomToTop", QBoxLayout::BottomToTop, Written},
};

// ---- Painter

inline constexpr Row<QPainter::CompositionMode> kCompositionModes[] = {
    {"CompositionMode_SourceOver", QPainter::CompositionMode_SourceOver, Written},
    {"CompositionMode_DestinationOver", QPainter::CompositionMode_DestinationOver, Written},
    {"CompositionMode_Clear", QPainter::CompositionMode_Clear, Written},
    {"CompositionMode_Source", QPainter::CompositionMode_Source, Written},
    {"CompositionMode_Destination", QPainter::CompositionMode_Destination, Written},
    {"CompositionMode_SourceIn", QPainter::CompositionMode_SourceIn, Written},
    {"CompositionMode_DestinationIn", QPainter::CompositionMode_DestinationIn, Written},
    {"CompositionMode_SourceOut", QPainter::CompositionMode_SourceOut, Written},
    {"CompositionMode_DestinationOut", QPainter::CompositionMode_DestinationOut, Written},
    {"CompositionMode_SourceAtop", QPainter::CompositionMode_SourceAtop, Written},
    {"CompositionMode_DestinationAtop", QPainter::CompositionMode_DestinationAtop, Written},
    {"CompositionMode_Xor", QPainter::CompositionMode_Xor, Written},
    {"CompositionMode_Plus", QPainter::CompositionMode_Plus, Written},
    {"CompositionMode_Multiply", QPainter::CompositionMode_Multiply, Written},
    {"CompositionMode_Screen", QPainter::CompositionMode_Screen, Written},
    {"CompositionMode_Overlay", QPainter::CompositionMode_Overlay, Written},
    {"CompositionMode_Darken", QPainter::CompositionMode_Darken, Written},
    {"CompositionMode_Lighten", QPainter::CompositionMode_Lighten, Written},
    {"CompositionMode_ColorDodge", QPainter::CompositionMode_ColorDodge, Written},
    {"CompositionMode_ColorBurn", QPainter::CompositionMode_ColorBurn, Written},
    {"CompositionMode_HardLight", QPainter::CompositionMode_HardLight, Written},
    {"CompositionMode_SoftLight", QPainter::CompositionMode_SoftLight, Written},
    {"CompositionMode_Difference", QPainter::CompositionMode_Difference, Written},
    {"CompositionMode_Exclusion", QPainter::CompositionMode_Exclusion, Written},
    {"RasterOp_SourceOrDestination", QPainter::RasterOp_SourceOrDestination, Written},
    {"RasterOp_SourceAndDestination", QPainter::RasterOp_SourceAndDestination, Written},
    {"RasterOp_SourceXorDestination", QPainter::RasterOp_SourceXorDestination, Written},
    {"RasterOp_NotSourceAndNotDestination", QPainter::RasterOp_NotSourceAndNotDestination, Written},
    {"RasterOp_NotSourceOrNotDestination", QPainter::RasterOp_NotSourceOrNotDestination, Written},
    {"RasterOp_NotSourceXorDestination", QPainter::RasterOp_NotSourceXorDestination, Written},
    {"RasterOp_NotSource", QPainter::RasterOp_NotSource, Written},
    {"RasterOp_NotSourceAndDestination", QPainter::RasterOp_NotSourceAndDestination, Written},
    {"RasterOp_SourceAndNotDestination", QPainter::RasterOp_SourceAndNotDestination, Written},
};

// Rows are single hints. A combined set of hints passed whole to nameOf matches no row, so callers
// must test flags one by one to write a set.
inline constexpr Row<QPainter::RenderHint> kRenderHints[] = {
    {"Antialiasing", QPainter::Antialiasing, Written},
    {"TextAntialiasing", QPainter::TextAntialiasing, Written},
    {"SmoothPixmapTransform", QPainter::SmoothPixmapTransform, Written},
    {"HighQualityAntialiasing", QPainter::HighQualityAntialiasing, Written},
    {"NonCosmeticDefaultPen", QPainter::NonCosmeticDefaultPen, Written},
};

// ---- Widget classes

inline constexpr Row<QSizePolicy::Policy> kSizePolicies[] = {
    {"Fixed", QSizePolicy::Fixed, Written},
    {"Minimum", QSizePolicy::Minimum, Written},
    {"Maximum", QSizePolicy::Maximum, Written},
    {"Preferred", QSizePolicy::Preferred, Written},
    {"Expanding", QSizePolicy::Expanding, Written},
    {"MinimumExpanding", QSizePolicy::MinimumExpanding, Written},
    {"Ignored", QSizePolicy::Ignored, Written},
};

// TicksAbove and TicksBelow are Aliases of TicksLeft and TicksRight. Reading "TicksAbove" gives
// QSlider::TicksAbove, and writing that value returns "TicksLeft", because the Alias row is
// skipped and the next Written row has the same value.
inline constexpr Row<QSlider::TickPosition> kSliderTickPositions[] = {
    {"NoTicks", QSlider::NoTicks, Written},
    {"TicksBothSides", QSlider::TicksBothSides, Written},
    {"TicksAbove", QSlider::TicksAbove, Alias},
    {"TicksBelow", QSlider::TicksBelow, Alias},
    {"TicksLeft", QSlider::TicksLeft, Written},
    {"TicksRight", QSlider::TicksRight, Written},
};

// ---- XML stream reader

inline constexpr Row<QXmlStreamReader::Error> kXmlStreamReaderErrors[] = {
    {"NoError", QXmlStreamReader::NoError, Written},
    {"CustomError", QXmlStreamReader::CustomError, Written},
    {"NotWellFormedError", QXmlStreamReader::NotWellFormedError, Written},
    {"PrematureEndOfDocumentError", QXmlStreamReader::PrematureEndOfDocumentError, Written},
    {"UnexpectedElementError", QXmlStreamReader::UnexpectedElementError, Written},
};

// Three Written rows; any other text reads as the caller's fallback.
inline constexpr Row<QXmlStreamReader::ReadElementTextBehaviour> kXmlReadElementTextBehaviours[] = {
    {"ErrorOnUnexpectedElement", QXmlStreamReader::ErrorOnUnexpectedElement, Written},
    {"IncludeChildElements", QXmlStreamReader::IncludeChildElements, Written},
    {"SkipChildElements", QXmlStreamReader::SkipChildElements, Written},
};

// Eleven Written rows, one per token type listed; a token type without a row writes the fallback.
inline constexpr Row<QXmlStreamReader::TokenType> kXmlTokenTypes[] = {
    {"NoToken", QXmlStreamReader::NoToken, Written},
    {"Invalid", QXmlStreamReader::Invalid, Written},
    {"StartDocument", QXmlStreamReader::StartDocument, Written},
    {"EndDocument", QXmlStreamReader::EndDocument, Written},
    {"StartElement", QXmlStreamReader::StartElement, Written},
    {"EndElement", QXmlStreamReader::EndElement, Written},
    {"Characters", QXmlStreamReader::Characters, Written},
    {"Comment", QXmlStreamReader::Comment, Written},
    {"DTD", QXmlStreamReader::DTD, Written},
    {"EntityReference", QXmlStreamReader::EntityReference, Written},
    {"ProcessingInstruction", QXmlStreamReader::ProcessingInstruction, Written},
};
// The pop comes before the templates, so deprecation warnings stay silenced only for the
// enumerator names in the tables; the templates themselves name no enumerators.
QT_WARNING_POP

// Name to value: the first row whose name equals the text exactly (case and
// blanks count); Removed rows and texts that match nothing give the fallback.
template <typename E, std::size_t N>
E valueOf(const Row<E> (&rows)[N], const QString &name, E fallback)
{
    // A linear scan in table order, so cost grows with table length. The first row whose name
    // matches decides the result, and a later row with the same name is never reached.
    for (const Row<E> &row : rows) {
        // QLatin1String wraps the literal for comparison with the QString. Case and blanks count,
        // so "horizontal" and " Horizontal" match nothing and fall through to the fallback.
        if (name == QLatin1String(row.name))
            return row.kind == Removed ? fallback : row.value;
    }
    // Reached when no row matched. Because the caller supplies the fallback, unknown text looks
    // the same as text naming the fallback's own value.
    return fallback;
}

// Value to name: the Written row of the value, else the fallback. Tables are
// searched, never indexed by value: Qt 5 values without a row fall back.
template <typename E, std::size_t N>
QString nameOf(const Row<E> (&rows)[N], E value, const char *fallback)
{
    // Scans in table order so that, among rows sharing a value, the earliest Written one wins and
    // the Alias rows placed before it are passed over.
    for (const Row<E> &row : rows) {
        // The kind is tested before the value, so Alias and Removed rows never produce a name. For
        // example, nameOf(kSliderTickPositions, QSlider::TicksAbove, "NoTicks") skips the
        // "TicksAbove" row and returns "TicksLeft".
        if (row.kind == Written && row.value == value)
            return QLatin1String(row.name);
    }
    // The fallback is a char pointer read as Latin-1. Any value with no Written row returns it,
    // whether it is an enumerator left out of the table or a combination of flags passed as one
    // value.
    return QLatin1String(fallback);
}

// Tells whether the text is exactly the name of a Removed row. A caller that got the fallback from
// valueOf can then separate a retired name from an unknown one and leave its setting unchanged.
template <typename E, std::size_t N>
bool hasRemovedName(const Row<E> (&rows)[N], const QString &name)
{
    // Scans every row in order, but only the rows marked Removed can return true.
    for (const Row<E> &row : rows) {
        // Compares names with the same exact, case-sensitive rule as valueOf, so a text valueOf
        // treats as Removed is also reported here. For example, "UniteClip" in kClipOperations
        // gives true.
        if (row.kind == Removed && name == QLatin1String(row.name))
            return true;
    }
    // False covers Written and Alias names as well as unknown text, so a false result alone does
    // not mean the text was unrecognised.
    return false;
}

} // namespace enumnames

#endif // ENUMNAMES_TABLES_P_H
