#include <QFileInfo>
#include <QMenu>

#include "desktop_test_support.h"
#include "host/desktop/key_dispatch.h"
#include "host/desktop/time_features.h"

namespace {

enum Key { kF5 = 116, kF6 = 117 };

QAction* entry(DesktopRig& rig, const char* name, int index = 0) {
  const QList<QAction*> found = rig.app->window->findChildren<QAction*>(name);
  QList<QAction*> matching;
  for (QAction* action : found) {
    if (action->objectName() == name) matching.push_back(action);
  }
  return index < matching.size() ? matching[index] : nullptr;
}

void press(DesktopRig& rig, int code, int shift = 0) {
  onKeyDown(*rig.app, code, shift);
  onKeyUp(*rig.app, code, shift);
}

TEST(DesktopTimeFeatures, StateSlotEntriesChooseAndShowTheSlot) {
  DesktopRig rig;
  entry(rig, "mnuStateSlot", 4)->trigger();
  EXPECT_EQ(rig.machine->stateSlot, 4);
  refreshMenus(*rig.app);
  for (int n = 0; n < 10; ++n) {
    EXPECT_EQ(entry(rig, "mnuStateSlot", n)->text(), QStringLiteral("&%1").arg(n));
    EXPECT_EQ(entry(rig, "mnuStateSlot", n)->isChecked(), n == 4);
  }
}

TEST(DesktopTimeFeatures, F5SavesTheChosenSlotAndF6LoadsIt) {
  DesktopRig rig;
  const QString slot0 = rig.folder("save states") + "/demo.vs0";
  uint8_t savedRam = 0;
  bool emptyLoadChangedNothing = false;
  playGame(*rig.app, cartridgePath("demo.sms"), [&](int pass) {
    if (pass == 20) {
      press(rig, kF5);
      savedRam = rig.machine->memory.systemRam[0x14];  // demo_time, counts frames
    }
    if (pass == 40) {
      entry(rig, "mnuStateSlot", 1)->trigger();
      const uint8_t before = rig.machine->memory.systemRam[0x14];
      press(rig, kF6);  // slot 1 is empty
      emptyLoadChangedNothing = rig.machine->memory.systemRam[0x14] == before;
      entry(rig, "mnuStateSlot", 0)->trigger();
      press(rig, kF6);
      EXPECT_EQ(rig.machine->memory.systemRam[0x14], savedRam);
    }
    return pass < 41;
  });
  EXPECT_EQ(QFileInfo(slot0).size(), 90618);
  EXPECT_TRUE(emptyLoadChangedNothing);
  EXPECT_TRUE(rig.script.asked.empty());
}

TEST(DesktopTimeFeatures, PrivateSlotTenLeavesTheMenuSlotAlone) {
  DesktopRig rig;
  rig.machine->stateSlot = 5;
  playGame(*rig.app, cartridgePath("demo.gg"), [&](int pass) {
    if (pass == 3) {
      EXPECT_TRUE(saveStateInSlot(*rig.app, 10));
    }
    if (pass == 4) {
      EXPECT_TRUE(loadStateFromSlot(*rig.app, 10));
    }
    return pass < 5;
  });
  EXPECT_TRUE(QFileInfo::exists(rig.folder("save states") + "/demo.vs10"));
  EXPECT_FALSE(QFileInfo::exists(rig.folder("save states") + "/demo.vs5"));
  EXPECT_EQ(rig.machine->stateSlot, 5);
}

TEST(DesktopTimeFeatures, ADamagedStateIsToldInAMorvellBox) {
  DesktopRig rig;
  QFile damaged(rig.folder("save states") + "/demo.vs0");
  ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
  damaged.write(QByteArray(100, '\0'));
  damaged.close();
  playGame(*rig.app, cartridgePath("demo.sms"), [&](int pass) {
    if (pass == 2) press(rig, kF6);
    return pass < 3;
  });
  ASSERT_EQ(rig.script.asked.size(), 1u);
  EXPECT_EQ(rig.script.asked[0].title, "Morvell");
  EXPECT_TRUE(rig.script.asked[0].text.contains("demo.vs0"))
      << rig.script.asked[0].text.toStdString();
}

}  // namespace
