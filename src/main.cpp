#include "core/Application.h"

int main() {
    application.createLauncherWindow();
    return application.winMain();
}
