// The three Deus Ex 2 INI files the settings page reads, with realistic surroundings.
#include "tools/samplegame/contents.h"

namespace karvel::samplegame {

namespace {

// Each '\n' becomes "\r\n", and every other character passes unchanged. The input is expected to
// use bare '\n' line endings, which the raw literals below have.
std::string WithCrLf(std::string_view text) {
  std::string out;
  // Reserves room for about one line break per 16 characters; longer text still works but may grow
  // the string.
  out.reserve(text.size() + text.size() / 16);
  for (const char c : text) {
    if (c == '\n') out.push_back('\r');
    out.push_back(c);
  }
  return out;
}

// The positions are in 640x480 units. Sections include one whose name is dotted under another
// section's name, and Active takes both "Active" and "NOT", so a reader meets each of these
// shapes.
constexpr std::string_view kDX2UIIni =
    R"(; Interface layout. Positions are in 640x480 screen units and are scaled
; to the running resolution.

[Reticle]
Active=Active
Pos_X=320
Pos_Y=240
Style=Crosshair

[Compass]
Active=Active
Pos_X=520
Pos_Y=8
Scale=1.0

[HealthBar]
Active=Active
Pos_X=12
Pos_Y=432

[Ammo]
Active=Active
Pos_X=548
Pos_Y=420
ShowClips=True

[BioEnergyBar]
Active=NOT
Pos_X=12
Pos_Y=452

[InnerFrame]
Active=Active
Texture=UI.Frames.Inner_Default

[DatalinkWindow]
Active=Active
PortraitSize=64

[DatalinkWindow.TimeDelayedTextWindow]
Pos_X=198
Pos_Y=90
Width=300
Height=72
CharDelay=0.03

[ObjectiveWindow]
Pos_X=400
Pos_Y=40
FadeTime=4.0
)";

// Holds cases a parser must handle: an empty value (Host=), a ';' comment after a value on the
// same line, comment lines before a section, keys with the __d suffix, one lowercase-led key, and
// one font key without the suffix.
constexpr std::string_view kDefaultIni = R"([URL]
Protocol=deusex
Host=
Map=Entry.dx2
LocalMap=Entry.dx2

[Engine.GameEngine]
CacheSizeMegs=32 ; raise to 64 on machines with 512 MB or more
UseSound=True
ServerActors=IpDrv.UdpBeacon

[Engine.Engine]
GameRenderDevice=D3DDrv.D3DRenderDevice
AudioDevice=Audio.GenericAudioSubsystem
ViewportManager=WinDrv.WindowsClient

[D3DDrv.D3DRenderDevice]
DetailTextures=True
UseTrilinear=False
VolumetricLightning=True
UseManualRefreshRate=False
ManualRefreshRateHz=60
UsePrecaching=True
UseCubemaps=True
MaxPixelShaderVersion=1.4

[WinDrv.WindowsClient]
WindowedViewportX=800
WindowedViewportY=600
FullscreenViewportX=1024
FullscreenViewportY=768
Brightness=0.5
Contrast=0.5
Gamma=1.2
UseJoystick=False

; Renderer tuning for the Flesh lighting model.
[Flesh]
MouseLagThreshold=3
MaxAnisotropy=2
Overbright=True
ShadowDetail=2

[WindowManager]
FOV__d=85
SafeFrameX=0.05

[Conversations]
RadialBarkDelayTime=4.0
SubtitlesDefault=True

[PCStartup]
ShortIntroMovies__d=Legal.bik;Studio_Logo.bik;Publisher_Logo.bik
LoadingMovie=Loading.bik

[BotDominationOverlay]
Gamma=1.5
OverlayTexture=UI.Overlays.Bot_Static

[InventoryMenuLayerBindings0]
I=MenuBack
Escape=MenuBack
Tab=NextPage

[BiomodInstallMenuLayerBindings0]
Escape=MenuBack
Enter=InstallBiomod

[DatavaultMenuLayerBindings0]
Escape=MenuBack
PageUp=PrevPage
PageDown=NextPage

; Font name, scale, leading. Keys without the __d suffix are debug fonts.
[FontMappings]
HudFont12__d=Tahoma,0.60,0.80
HudFont14__d=Tahoma,0.70,0.90
HudFont16__d=Tahoma,0.80,1.00
SmallFont10__d=Verdana,0.55,0.75
MediumFont16__d=Verdana,0.80,1.00
HUD_HelpText__d=Verdana,0.65,0.85
HUD_DataLink__d=Georgia,0.70,0.90
ConversationFont__d=Georgia,0.70,0.90
MenuTitleFont16__d=Arial Black,1.00,1.00
fontFallback__d=Arial,1.00,1.00
DebugConsole=Courier New,1.00,1.00
)";

// The prefix writes this text into the login's Documents folder rather than the install.
constexpr std::string_view kUserIni = R"([DefaultPlayer]
Name=Player
Class=DeusEx.PlayerPawn
Team=255

[GameInputBindings0]
W=MoveForwardBackward 1.000000
S=MoveForwardBackward -1.000000
Up=MoveForwardBackward 1.000000
Down=MoveForwardBackward -1.000000
A=StrafeLeftRight -1.000000
D=StrafeLeftRight 1.000000
MouseX=Turn 1.000000
MouseY=LookUpDown -1.000000
Space=Jump
C=Crouch
E=Use
LeftMouse=Fire
RightMouse=AltFire
F=ToggleFlashlight

[GameInputBindings1]
JoyY=MoveForwardBackward -1.000000
JoyX=StrafeLeftRight 1.000000

[Engine.Input]
MouseSensitivity=3.0
InvertMouse=False
)";

}  // namespace

// Each call builds a new CRLF string from the constant.
std::string DX2UIIniText() { return WithCrLf(kDX2UIIni); }
std::string DefaultIniText() { return WithCrLf(kDefaultIni); }
std::string UserIniText() { return WithCrLf(kUserIni); }

}  // namespace karvel::samplegame
