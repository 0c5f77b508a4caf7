#pragma once
// The single application object. The game derives from it; front ends (desktop, JNI) construct the
// game's application and call run() once the director has its view.
namespace eng {

class Application {
public:
    Application();
    virtual ~Application();
    static Application* getInstance();

    virtual bool applicationDidFinishLaunching() = 0;
    virtual void applicationDidEnterBackground() = 0;
    virtual void applicationWillEnterForeground() = 0;

    // Calls applicationDidFinishLaunching. Returns its answer.
    bool run();

private:
    static Application* instance_;
};

} // namespace eng
