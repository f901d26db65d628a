#pragma once
// The locator of the two shared panels: the flower upgrade panel and the connection price tag
// fill their own field when they are created.

class PriceConnect;
class FlowerSettingsView;

class UiData {
public:
    ::PriceConnect* PriceConnect = nullptr;
    ::FlowerSettingsView* FlowerSettingsView = nullptr;
};
