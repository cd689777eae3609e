#include "appenvironment.h"

#include "app/app.h"
#include "mainwindow/mainmodule.h"
#include "platform/paths.h"
#include "scopedhome.h"
#include "support/fixtures.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

ScopedHome* freshHome = nullptr;
App* application = nullptr;

class AppEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        freshHome = new ScopedHome;
        QDir().mkpath(freshHome->path() + "/Pictures");
        fixtures::makeRecordingExiftool(appenv::resources());
        setResourcesFolderOverride(appenv::resources());
        application = new App;
        application->installEvents();
        mainmodule::instance();
        application->installMenuBar();
        application->Event_Opening();
    }
};

const auto* registered = ::testing::AddGlobalTestEnvironment(new AppEnvironment);

}  // namespace

namespace appenv {

QString home() {
    return freshHome->path();
}

QString resources() {
    return home() + "/resources";
}

QString support() {
    return home() + "/.local/share/" TARVOLEN_BUNDLE_ID;
}

App& app() {
    return *application;
}

}  // namespace appenv
