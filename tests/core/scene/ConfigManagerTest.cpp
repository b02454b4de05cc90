/*
 * Sets the launcher's values in the global application object, has the ConfigManager singleton
 * apply them, and checks the scene name and axis signs it then holds. An inversion flag of zero
 * gives the factor 1, any other value -1.
 */
#include <gtest/gtest.h>

#include "core/Application.h"
#include "core/scene/ConfigManager.h"

namespace {

class ConfigManagerTest : public testing::Test {
protected:
    void TearDown() override {
        application.level = 0;
        application.invertX = 0;
        application.invertY = 0;
    }
    ConfigManager& config = ConfigManager::getInstance();
};

}  // namespace

TEST_F(ConfigManagerTest, LevelOneWithInvertedVerticalAxis) {
    application.level = 1;
    application.invertX = 0;
    application.invertY = 1;
    config.applyLauncherSettings();
    EXPECT_EQ(config.initScene, "aldea");
    EXPECT_EQ(config.invertX, 1);
    EXPECT_EQ(config.invertY, -1);
}

TEST_F(ConfigManagerTest, EachLevelNamesItsScene) {
    const char* scenes[] = {"cementerio", "aldea", "patio"};
    for (int level = 0; level < 3; ++level) {
        application.level = level;
        config.applyLauncherSettings();
        EXPECT_EQ(config.initScene, scenes[level]);
    }
}

// Levels 3 and -1 lie just outside the known range at either end. Both leave the "patio" set by
// level 2, yet the inversion is applied in the same call, so an unknown level does not stop the
// other settings.
TEST_F(ConfigManagerTest, AnUnknownLevelKeepsTheCurrentScene) {
    application.level = 2;
    config.applyLauncherSettings();
    application.level = 3;
    application.invertX = 7;  // any non-zero value inverts
    config.applyLauncherSettings();
    EXPECT_EQ(config.initScene, "patio");
    EXPECT_EQ(config.invertX, -1);
    application.level = -1;
    config.applyLauncherSettings();
    EXPECT_EQ(config.initScene, "patio");
}

TEST_F(ConfigManagerTest, DefaultsBeforeTheLauncherSettingsApply) {
    EXPECT_EQ(config.initScene, "cementerio");
    EXPECT_EQ(config.invertX, 1);
    EXPECT_EQ(config.invertY, 1);
}
