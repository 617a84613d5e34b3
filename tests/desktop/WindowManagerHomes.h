#pragma once

// The window managers the desktop tests run, each with a home the test writes whole. A window
// manager started in an empty home fills it from the machine's configuration on its first start,
// and that configuration decides what it then runs and shows: Debian's Fluxbox style sets a
// wallpaper through fbsetbg, which on a server without a wallpaper program shows an xmessage box
// over the screen's middle. Every file a manager would read or copy is written here instead, so a
// test sees the same desktop on every machine, whatever the machine's or the user's configuration.
#include <string>
#include <utility>
#include <vector>

namespace wharfside::testing {

struct WindowManagerHome {
    // The program, as the tests name it.
    std::string name;
    // What follows the program on its command line; "{home}" stands for its home folder.
    std::vector<std::string> arguments;
    // The files of its home, by their path inside it.
    std::vector<std::pair<std::string, std::string>> files;
    // Variables it reads its folders from beyond HOME and the XDG ones, "{home}" as above.
    std::vector<std::pair<std::string, std::string>> environment;
};

namespace managerfiles {

// Openbox's defaults as Debian ships them, pinned: four desktops, click to focus, the Clearlooks
// theme, and the bindings the tests rely on (a press focuses and raises, a title bar moves its
// window, the desktop window takes presses).
inline constexpr const char* kOpenboxRc = R"(<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <resistance><strength>10</strength><screen_edge_strength>20</screen_edge_strength></resistance>
  <focus>
    <focusNew>yes</focusNew><followMouse>no</followMouse><focusLast>yes</focusLast>
    <underMouse>no</underMouse><focusDelay>200</focusDelay><raiseOnFocus>no</raiseOnFocus>
  </focus>
  <placement><policy>Smart</policy><center>yes</center><monitor>Primary</monitor>
    <primaryMonitor>1</primaryMonitor></placement>
  <theme>
    <name>Clearlooks</name><titleLayout>NLIMC</titleLayout><keepBorder>yes</keepBorder>
    <animateIconify>no</animateIconify>
    <font place="ActiveWindow"><name>sans</name><size>8</size><weight>bold</weight></font>
    <font place="InactiveWindow"><name>sans</name><size>8</size><weight>bold</weight></font>
    <font place="MenuHeader"><name>sans</name><size>9</size></font>
    <font place="MenuItem"><name>sans</name><size>9</size></font>
  </theme>
  <desktops><number>4</number><firstdesk>1</firstdesk><popupTime>0</popupTime></desktops>
  <margins><top>0</top><bottom>0</bottom><left>0</left><right>0</right></margins>
  <dock><position>TopLeft</position><noStrut>no</noStrut><stacking>Above</stacking>
    <autoHide>no</autoHide></dock>
  <keyboard>
    <chainQuitKey>C-g</chainQuitKey>
    <keybind key="C-A-Left"><action name="GoToDesktop"><to>left</to><wrap>no</wrap></action></keybind>
    <keybind key="C-A-Right"><action name="GoToDesktop"><to>right</to><wrap>no</wrap></action></keybind>
    <keybind key="A-F4"><action name="Close"/></keybind>
    <keybind key="A-Tab"><action name="NextWindow"><finalactions><action name="Focus"/>
      <action name="Raise"/><action name="Unshade"/></finalactions></action></keybind>
    <keybind key="A-S-Tab"><action name="PreviousWindow"><finalactions><action name="Focus"/>
      <action name="Raise"/><action name="Unshade"/></finalactions></action></keybind>
  </keyboard>
  <mouse>
    <dragThreshold>1</dragThreshold><doubleClickTime>500</doubleClickTime>
    <screenEdgeWarpTime>0</screenEdgeWarpTime>
    <context name="Frame">
      <mousebind button="A-Left" action="Press"><action name="Focus"/><action name="Raise"/></mousebind>
      <mousebind button="A-Left" action="Drag"><action name="Move"/></mousebind>
      <mousebind button="A-Right" action="Drag"><action name="Resize"/></mousebind>
    </context>
    <context name="Titlebar">
      <mousebind button="Left" action="Drag"><action name="Move"/></mousebind>
      <mousebind button="Left" action="DoubleClick"><action name="ToggleMaximize"/></mousebind>
    </context>
    <context name="Titlebar Top Right Bottom Left TLCorner TRCorner BRCorner BLCorner">
      <mousebind button="Left" action="Press"><action name="Focus"/><action name="Raise"/>
        <action name="Unshade"/></mousebind>
      <mousebind button="Right" action="Press"><action name="Focus"/><action name="Raise"/>
        <action name="ShowMenu"><menu>client-menu</menu></action></mousebind>
    </context>
    <context name="Top"><mousebind button="Left" action="Drag"><action name="Resize"><edge>top</edge></action></mousebind></context>
    <context name="Left"><mousebind button="Left" action="Drag"><action name="Resize"><edge>left</edge></action></mousebind></context>
    <context name="Right"><mousebind button="Left" action="Drag"><action name="Resize"><edge>right</edge></action></mousebind></context>
    <context name="Bottom"><mousebind button="Left" action="Drag"><action name="Resize"><edge>bottom</edge></action></mousebind></context>
    <context name="TRCorner BRCorner TLCorner BLCorner">
      <mousebind button="Left" action="Drag"><action name="Resize"/></mousebind>
    </context>
    <context name="Client">
      <mousebind button="Left" action="Press"><action name="Focus"/><action name="Raise"/></mousebind>
      <mousebind button="Middle" action="Press"><action name="Focus"/><action name="Raise"/></mousebind>
      <mousebind button="Right" action="Press"><action name="Focus"/><action name="Raise"/></mousebind>
    </context>
    <context name="Iconify">
      <mousebind button="Left" action="Press"><action name="Focus"/><action name="Raise"/></mousebind>
      <mousebind button="Left" action="Click"><action name="Iconify"/></mousebind>
    </context>
    <context name="Maximize">
      <mousebind button="Left" action="Press"><action name="Focus"/><action name="Raise"/></mousebind>
      <mousebind button="Left" action="Click"><action name="ToggleMaximize"/></mousebind>
    </context>
    <context name="Close">
      <mousebind button="Left" action="Press"><action name="Focus"/><action name="Raise"/></mousebind>
      <mousebind button="Left" action="Click"><action name="Close"/></mousebind>
    </context>
    <context name="Desktop">
      <mousebind button="Left" action="Press"><action name="Focus"/><action name="Raise"/></mousebind>
      <mousebind button="Right" action="Press"><action name="Focus"/><action name="Raise"/></mousebind>
    </context>
    <context name="Root">
      <mousebind button="Middle" action="Press"><action name="ShowMenu"><menu>client-list-combined-menu</menu></action></mousebind>
      <mousebind button="Right" action="Press"><action name="ShowMenu"><menu>root-menu</menu></action></mousebind>
    </context>
  </mouse>
  <menu><file>menu.xml</file><hideDelay>200</hideDelay><middle>no</middle>
    <submenuShowDelay>100</submenuShowDelay><showIcons>no</showIcons><manageDesktops>yes</manageDesktops></menu>
  <applications></applications>
</openbox_config>
)";

inline constexpr const char* kOpenboxMenu = R"(<?xml version="1.0" encoding="UTF-8"?>
<openbox_menu xmlns="http://openbox.org/3.4/menu">
  <menu id="root-menu" label="Openbox 3">
    <item label="Terminal"><action name="Execute"><command>xterm</command></action></item>
    <item label="Reconfigure"><action name="Reconfigure"/></item>
  </menu>
</openbox_menu>
)";

// Fluxbox's configuration as Debian's first start writes it, with a style of the tests' own that
// sets no wallpaper ("none"), an overlay that keeps fbsetbg from running at all ("unset": with
// "none" alone Fluxbox still runs "fbsetbg -z" to bring back the last wallpaper, and that fails the
// same way), no command run on the root window, and the current configuration version (an older
// one runs fluxbox-update_configs on start).
inline constexpr const char* kFluxboxInit = R"(session.configVersion: 13
session.menuFile: ~/.fluxbox/menu
session.keyFile: ~/.fluxbox/keys
session.appsFile: ~/.fluxbox/apps
session.slitlistFile: ~/.fluxbox/slitlist
session.styleFile: ~/.fluxbox/styles/Plain
session.styleOverlay: ~/.fluxbox/overlay
session.screen0.windowMenu: ~/.fluxbox/windowmenu
session.screen0.rootCommand:
session.screen0.workspaces: 4
session.screen0.focusModel: ClickFocus
session.screen0.toolbar.visible: true
session.screen0.toolbar.placement: BottomCenter
session.screen0.toolbar.widthPercent: 100
session.screen0.strftimeFormat: %d %b, %a %02k:%M:%S
session.screen0.toolbar.tools: prevworkspace, workspacename, nextworkspace, clock, prevwindow, nextwindow, iconbar, systemtray
)";

inline constexpr const char* kFluxboxKeys = R"(OnDesktop Mouse1 :HideMenus
OnDesktop Mouse2 :WorkspaceMenu
OnDesktop Mouse3 :RootMenu
OnWindow Mod1 Mouse1 :MacroCmd {Raise} {Focus} {StartMoving}
OnWindowBorder Move1 :StartMoving
OnWindow Mod1 Mouse3 :MacroCmd {Raise} {Focus} {StartResizing NearestCorner}
OnLeftGrip Move1 :StartResizing bottomleft
OnRightGrip Move1 :StartResizing bottomright
OnTitlebar Double Mouse1 :Shade
OnTitlebar Mouse1 :MacroCmd {Raise} {Focus} {ActivateTab}
OnTitlebar Move1 :StartMoving
OnTitlebar Mouse3 :WindowMenu
Mod1 Tab :NextWindow {groups} (workspace=[current])
Mod1 Shift Tab :PrevWindow {groups} (workspace=[current])
Mod1 F4 :Close
Control Mod1 Left :PrevWorkspace
Control Mod1 Right :NextWorkspace
)";

inline constexpr const char* kFluxboxMenu = R"([begin] (Fluxbox)
  [exec] (Terminal) {xterm}
  [reconfig] (Reconfigure)
[end]
)";

inline constexpr const char* kFluxboxWindowMenu = R"([begin]
  [shade]
  [stick]
  [maximize]
  [iconify]
  [raise]
  [lower]
  [sendto]
  [layer]
  [separator]
  [close]
[end]
)";

inline constexpr const char* kFluxboxStyle = R"(background: none
*font: sans-8
toolbar: flat
toolbar.color: #E3E5EB
toolbar.height: 18
toolbar.borderWidth: 1
toolbar.borderColor: #484848
toolbar.clock.textColor: #484848
toolbar.workspace.textColor: #484848
toolbar.iconbar.focused.textColor: #484848
toolbar.iconbar.unfocused.textColor: #484848
window.title.height: 18
window.title.focus: flat
window.title.focus.color: #C7CCD6
window.title.unfocus: flat
window.title.unfocus.color: #E3E5EB
window.label.focus.textColor: #000000
window.label.unfocus.textColor: #484848
window.frame.focusColor: #484848
window.frame.unfocusColor: #9A9A9A
window.borderWidth: 1
window.borderColor: #484848
menu.frame: flat
menu.frame.color: #E3E5EB
menu.frame.textColor: #484848
menu.title: flat
menu.title.color: #C7CCD6
menu.hilite: flat
menu.hilite.color: #C7CCD6
)";

// IceWM with every file of its private folder present, so none is read from /etc/X11/icewm, a
// theme of the tests' own that draws its frames without pictures, and no desktop background.
inline constexpr const char* kIcewmPreferences = R"(Theme="Plain/default.theme"
WorkspaceNames=" 1 ", " 2 ", " 3 ", " 4 "
FocusMode=1
ShowTaskBar=1
TaskBarAutoHide=0
TaskBarAtTop=0
ShowWelcome=0
DesktopBackgroundImage=""
DesktopBackgroundColor=""
SupportSemitransparency=0
)";

inline constexpr const char* kIcewmTheme = R"(ThemeDescription="Plain frames"
Look=flat
TitleBarHeight=19
TitleBarJustify=50
TitleButtonsLeft="s"
TitleButtonsRight="xmi"
TitleButtonsSupported="sxmi"
BorderSizeX=5
BorderSizeY=5
CornerSizeX=16
CornerSizeY=16
DlgBorderSizeX=2
DlgBorderSizeY=2
ColorNormalBorder="rgb:A0/A0/A0"
ColorActiveBorder="rgb:98/AB/D2"
ColorActiveTitleBar="rgb:CF/CF/FF"
ColorNormalTitleBar="rgb:CF/CF/CF"
ColorNormalTitleBarText="rgb:00/00/00"
ColorActiveTitleBarText="rgb:00/00/00"
DesktopBackgroundImage=""
DesktopBackgroundColor=""
)";

}  // namespace managerfiles

// Every window manager a test may start: `XSession::useWindowManager` starts no other.
inline const std::vector<WindowManagerHome>& windowManagerHomes() {
    using namespace managerfiles;
    static const std::vector<WindowManagerHome> homes{
        {"openbox",
         {"--sm-disable", "--config-file", "{home}/.config/openbox/rc.xml"},
         {{".config/openbox/rc.xml", kOpenboxRc}, {".config/openbox/menu.xml", kOpenboxMenu}},
         {}},
        {"fluxbox",
         {"-rc", "{home}/.fluxbox/init"},
         {{".fluxbox/init", kFluxboxInit},
          {".fluxbox/keys", kFluxboxKeys},
          {".fluxbox/menu", kFluxboxMenu},
          {".fluxbox/windowmenu", kFluxboxWindowMenu},
          {".fluxbox/apps", ""},
          {".fluxbox/slitlist", ""},
          {".fluxbox/overlay", "background: unset\n"},
          {".fluxbox/styles/Plain", kFluxboxStyle}},
         {}},
        {"icewm",
         {},
         {{".icewm/preferences", kIcewmPreferences},
          {".icewm/prefoverride", "DesktopBackgroundImage=\"\"\nDesktopBackgroundColor=\"\"\n"},
          {".icewm/theme", "Theme=\"Plain/default.theme\"\n"},
          {".icewm/themes/Plain/default.theme", kIcewmTheme},
          {".icewm/focus_mode", "FocusMode=1\n"},
          {".icewm/menu", "prog Terminal - xterm\n"},
          {".icewm/programs", ""},
          {".icewm/toolbar", ""},
          {".icewm/keys", ""},
          {".icewm/winoptions", ""}},
         {{"ICEWM_PRIVCFG", "{home}/.icewm"}}},
    };
    return homes;
}

}  // namespace wharfside::testing
