#include <gtest/gtest.h>

#include "engine/Scene.h"

using namespace engine;

namespace {

struct Log {
    std::vector<std::string> lines;
};

class Probe : public Component {
public:
    Probe(Log& log, std::string name) : _log(log), _name(std::move(name)) {}
    void Awake() override { _log.lines.push_back(_name + ".Awake"); }
    void OnEnable() override { _log.lines.push_back(_name + ".OnEnable"); }
    void OnDisable() override { _log.lines.push_back(_name + ".OnDisable"); }
    void Start() override { _log.lines.push_back(_name + ".Start"); }
    void Update() override { _log.lines.push_back(_name + ".Update"); }

private:
    Log& _log;
    std::string _name;
};

}  // namespace

TEST(SceneLifecycle, CreatedInactiveWaitsForAwake) {
    Scene scene;
    Log log;
    GameObject* go = scene.CreateObject("a");
    go->SetActive(false);
    go->AddComponent<Probe>(log, "p");
    EXPECT_TRUE(log.lines.empty());
    go->SetActive(true);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"p.Awake", "p.OnEnable"}));
}
