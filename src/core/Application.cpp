#include "core/Application.h"

Application application;

Application::Application() = default;

Application::~Application() = default;
