#include <QElapsedTimer>
#include <QFile>
#include <algorithm>
#include <numeric>
#include <vector>

#include "core/psg.h"
#include "desktop_test_support.h"
#include "host/platform/sound_output.h"

namespace {

// A tone of period 254 on channel 0 is the PSG clock / (32 x 254) = 436.38 Hz.
constexpr double kTonePeriod = 254;
constexpr double kToneHz = kPsgClock / (32 * kTonePeriod);

// Tone 0 at period 254 (latch 8Eh, data 0Fh) and full volume, then it spins with
// interrupts off: one held note.
const QByteArray kToneProgram("\xF3\x3E\x8E\xD3\x7F\x3E\x0F\xD3\x7F\x3E\x90\xD3\x7F\x18\xFE", 15);

// The tone's frequency in a stream of samples: the mean spacing of its rising edges. Edges
// next to a gap (the device padding with its own silence) are left out by keeping only
// spacings within a fifth of the expected one, which a 5% error still passes.
double measuredHz(const std::vector<uint8_t>& stream) {
  std::vector<double> spacings;
  const double expected = kSampleRate / kToneHz;
  int previousEdge = -1;
  for (size_t i = 1; i < stream.size(); ++i) {
    if (!(stream[i - 1] < 43 && stream[i] >= 43)) continue;
    const double spacing = double(i) - previousEdge;
    if (previousEdge >= 0 && std::abs(spacing / expected - 1) < 0.2) spacings.push_back(spacing);
    previousEdge = int(i);
  }
  if (spacings.size() < 100) return 0;
  return kSampleRate / (std::accumulate(spacings.begin(), spacings.end(), 0.0) / spacings.size());
}

TEST(DesktopSound, AHeldToneKeepsItsPitchAtEverySpeed) {
  struct Case {
    const char* speed;
    double speedFactor;
    bool noThrottle;
  };
  const Case cases[] = {{"100%", 1, false}, {"25%", 4, false}, {"no throttle", 1, true}};
  DesktopRig rig;
  const QString game = rig.dir.path() + "/Tone.sms";
  QFile file(game);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(kToneProgram + QByteArray(16384 - kToneProgram.size(), '\0'));
  file.close();
  const QByteArray audioDriver = qgetenv("SDL_AUDIODRIVER");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.speed);
    // The sound device writes what it plays into a file, at the pace it plays.
    const QString played = rig.dir.path() + "/played.raw";
    qputenv("SDL_AUDIODRIVER", "disk");
    qputenv("SDL_DISKAUDIOFILE", QFile::encodeName(played));
    QElapsedTimer clock;
    QByteArray bytes;
    GameDriver driver(*rig.app, [&](int pass) {
      if (pass == 1) clock.start();
      rig.machine->noThrottle = c.noThrottle ? -1 : 0;
      rig.machine->speedFactor = c.speedFactor;
      if (clock.elapsed() < 1500) return true;
      // Read before unloading: the reset that follows opens the device, and its file, anew.
      closeWaveOut(morvell(*rig.app).sound);
      QFile output(played);
      EXPECT_TRUE(output.open(QIODevice::ReadOnly));
      bytes = output.readAll();
      return false;
    });
    driver.limit = 1 << 30;  // with no throttle, many more frames than usual pass in that time
    loadGame(*rig.app, game);
    qputenv("SDL_AUDIODRIVER", audioDriver);
    qunsetenv("SDL_DISKAUDIOFILE");
    EXPECT_NEAR(measuredHz(std::vector<uint8_t>(bytes.begin(), bytes.end())), kToneHz,
                kToneHz * 0.005);
  }
  rig.machine->speedFactor = 1;
}

}  // namespace
