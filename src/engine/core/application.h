#pragma once

namespace te {

// Quality settings the renderer reads every frame.
struct QualitySettings {
  int pixelLightCount = 4;    // point lights shaded per pixel
  int anisotropicFiltering = 1;  // 0 off, 1 per texture, 2 forced on
  int antiAliasing = 0;       // 0 off, 2/4/8 samples
  int blendWeights = 4;       // joints blended per skinned vertex: 1, 2 or 4
  // The game's graphics level: 0 low, 1 high, -1 before the game chose one.
  int level = -1;
};

// The running application: what the game may ask of the process and window.
struct Application {
  bool quitRequested = false;
  bool fullScreen = false;
  int targetFrameRate = -1;   // -1: the platform default (display rate)
  float listenerVolume = 1.0f;  // global audio volume, 0..1
  // The device has put the game aside (an advertisement covers it): no game
  // time passes and nothing is heard; frame updates and the UI go on.
  bool suspended = false;
  QualitySettings quality;
  // A graphics level chosen for this run alone (--quality, or the first
  // launch's measurement), 0 or 1: it wins over the stored choice until the
  // settings menu changes it. -1: none.
  int qualityOption = -1;
  // Whether anything draws this run: off for a headless run until a system
  // that draws is added. Work that only feeds the picture (rig poses nobody
  // follows, particles, highlights) is skipped while it is off.
  bool drawn = true;

  void quit() { quitRequested = true; }
};

}  // namespace te
