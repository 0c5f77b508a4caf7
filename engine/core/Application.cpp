/*
 * Tracks the most recently constructed application in a static pointer, cleared only when that
 * same object is destroyed.
 */
#include "engine/core/Application.h"

namespace eng {

Application* Application::instance_ = nullptr;

Application::Application() {
    instance_ = this;
}

Application::~Application() {
    if (instance_ == this) instance_ = nullptr;
}

Application* Application::getInstance() {
    return instance_;
}

bool Application::run() {
    return applicationDidFinishLaunching();
}

} // namespace eng
