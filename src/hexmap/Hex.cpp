#include "hexmap/Hex.h"

#include <vector>

#include "economy/CoinData.h"
#include "economy/CoinTranslate.h"
#include "economy/PriceData.h"
#include "engine/Collider.h"
#include "engine/Engine.h"
#include "engine/Haptics.h"
#include "engine/Physics.h"
#include "engine/Tween.h"
#include "engine/Ui.h"
#include "flowers/Flower.h"
#include "frame/SettingsData.h"
#include "hexmap/MapData.h"
#include "persistence/HexSave.h"
#include "persistence/SaveData.h"
#include "pooling/PoolObject.h"

namespace Hex {

namespace {

engine::TweenService& Tweens() { return engine::Engine::Current().Tweens(); }

const engine::Color kFlowerTint{1.f, 0.f, 0.f, 1.f};
const engine::Color kHiveTint{1.f, 0.92156863f, 0.015686275f, 1.f};
const float kRiseTime = 0.25f;
const float kNodeGrowTime = 1.5f;
const engine::Vector3 kNodeOffset{0.f, 0.1f, 0.f};

}  // namespace

void Hex::ListRequired(engine::RequiredRefs& refs) const {
    refs.Need("_saveData", _saveData);
    refs.Need("_poolObject", _poolObject);
    refs.Need("_priceData", _priceData);
    refs.Need("_coinData", _coinData);
    refs.Need("_mapData", _mapData);
    refs.Need("_meshRenderer", _meshRenderer);
    refs.Need("_canvas", _canvas);
    refs.Need("_price", _price);
    refs.Need("_allFlowers", _allFlowers);
    refs.Need("_hexChecker", _hexChecker);
    refs.Need("_spherePos", _spherePos);
}

void Hex::Awake() {
    engine::Transform& t = GetTransform();
    _firstPosition = t.GetPosition();
    t.SetPosition(engine::Vector3(_firstPosition.x, _firstPosition.y - _offsetY, _firstPosition.z));
    _meshRenderer->GetMaterial().SetColor(_mapData->ClosedHex);
    for (int i = 0; i < _allFlowers->GetChildCount(); ++i)
        _flowerScales.push_back(_allFlowers->GetChild(i)->GetLocalScale());
}

void Hex::OnDestroy() {
    _tweens.KillAll();
    if (_saveData->HexSave) _saveData->HexSave->Forget(&GetGameObject());
}

// The tile collector is found through the save's locator: none where no save is kept.
void Hex::Start() {
    if (_saveData->HexSave) _saveData->HexSave->AddHex(&GetGameObject());
}

void Hex::Init() {
    engine::Material* material = &_meshRenderer->GetMaterial();
    if (_isOpened) {
        GetGameObject().SetLayer(_layerHex);
        _tweens.Add(Tweens().ColorTo(material, _mapData->OpenedHex, _speedTime));
        _canvas->SetActive(false);
        _tweens.Add(Tweens().Move(&GetTransform(), _firstPosition, kRiseTime));
        ShowFlowers();
        return;
    }
    GetGameObject().SetLayer(0);
    _allFlowers->GetGameObject().SetActive(false);
    _tweens.Add(Tweens().ColorTo(material, _mapData->ClosedHex, _speedTime));
    if (_waitBuy) {
        _price->SetText(Coins::CoinTranslate::GetTranslateCoin(_priceOpen));
        _canvas->SetActive(true);
    }
}

// Only a hidden group is revealed (the tile template hides it until the tile is shown opened): a
// group already showing keeps its decorations as they stand.
void Hex::ShowFlowers() {
    if (_allFlowers->GetGameObject().IsActiveSelf()) return;
    _allFlowers->GetGameObject().SetActive(true);
    const int count = _allFlowers->GetChildCount();
    for (int i = 0; i < count && i < static_cast<int>(_flowerScales.size()); ++i) {
        engine::Transform* child = _allFlowers->GetChild(i);
        child->SetLocalScale(engine::Vector3(0.f));
        _tweens.Add(Tweens().Scale(child, _flowerScales[static_cast<size_t>(i)], _timeSpeedFlowers));
    }
}

// Every connection of the node on this tile calls this, a restored map's every connection in one
// frame (two calls per road). Tiles do not move within a frame and never close again, so once a
// frame has opened the neighbours a second look in it finds nothing to do.
void Hex::OpenNeighbours() {
    engine::Engine& engine = engine::Engine::Current();
    if (_neighboursOpenedFrame == engine.GetTime().FrameCount) return;
    _neighboursOpenedFrame = engine.GetTime().FrameCount;
    const engine::Vector3 centre = _spherePos->GetPosition();
    engine.Physics().OverlapSphere(centre, _radius, _neighbours, engine::AllLayers);
    for (engine::Collider* collider : _neighbours) {
        Hex* other = collider->GetGameObject().GetComponent<Hex>();
        if (!other || other == this) continue;
        if (!other->IsOpened() && !other->IsWait()) other->TurnOpen();
    }
}

// Tells the tile collector that what the save file holds of this tile may have changed.
void Hex::TellSaveChanged() {
    if (_saveData->HexSave) _saveData->HexSave->HexChanged();
}

void Hex::TurnOpen() {
    TellSaveChanged();
    if (_hexType == HexType::Null) {
        _isOpened = true;
        Init();
        return;
    }
    _waitBuy = true;
    _priceOpen = _priceData->GetPriceHex();
    _price->SetText(Coins::CoinTranslate::GetTranslateCoin(_priceOpen));
    _canvas->GetTransform().SetLocalScale(engine::Vector3(0.f));
    _canvas->SetActive(true);
    _tweens.Add(Tweens().Scale(&_canvas->GetTransform(), engine::Vector3(1.f), _timeSpeedCanvas));
}

void Hex::Buy() {
    if (!_waitBuy || _isOpened) return;
    if (_coinData->GetCoin() < _priceOpen) return;
    _coinData->IncreaseCoins(-_priceOpen);
    _isOpened = true;
    TellSaveChanged();
    _tweens.Add(Tweens().Scale(&_canvas->GetTransform(), engine::Vector3(0.f), _timeSpeedCanvas));
    _tweens.Add(Tweens(), Tweens().DelayedCall(_timeSpeedCanvas, [this] { Init(); }));
    _priceData->IncreaseLvlPriceHex();
    CreateFlower();
    _poolObject->AddAudio(TypeAudio::OpenHex);
    if (SettingsData::IsEnableVibro()) engine::Engine::Current().GetHaptics().LightImpact();
}

void Hex::CreateFlower() {
    if (!_isOpened || _hexType == HexType::Null) return;
    engine::GameObject* node = _poolObject->AddFlowerTemplate(_hexType == HexType::Flower);
    if (!node) return;
    engine::Transform& t = node->GetTransform();
    t.SetParent(&GetTransform(), false);
    t.SetLocalPosition(kNodeOffset);
    const engine::Vector3 authored = t.GetLocalScale();
    t.SetLocalScale(engine::Vector3(0.f));
    const engine::TweenRef grow = Tweens().Scale(&t, authored, kNodeGrowTime);
    // The node stops its growth when it goes, and so does the tile it stands on.
    _tweens.Add(grow);
    if (auto* flower = node->GetComponent<Flowers::Flower>()) {
        flower->SetHexChecker(_hexChecker);
        flower->KeepTween(grow);
    }
}

void Hex::SetState(bool isOpen, bool isWait, float price) {
    if (price != 0.f) _priceOpen = price;
    _isOpened = isOpen;
    _waitBuy = isWait;
    TellSaveChanged();
    Init();
}

// A Null type keeps the type the tile has; the tile is then tinted by that type.
void Hex::SetHexType(HexType type) {
    if (type != HexType::Null) _hexType = type;
    engine::Material& material = _meshRenderer->GetMaterial();
    switch (_hexType) {
        case HexType::Null: material.SetColor(_mapData->HexMaterial.GetColor()); break;
        case HexType::Flower: material.SetColor(kFlowerTint); break;
        case HexType::Hive: material.SetColor(kHiveTint); break;
    }
}

void Hex::RevertMaterial() { _meshRenderer->GetMaterial() = _mapData->HexMaterial; }

}  // namespace Hex
