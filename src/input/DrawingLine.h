#pragma once
// The line dragged from a node: two points at the start node's height, its own copy of the
// line material scrolling along it, tinted by the drag's verdict. Hidden outside a drag.

#include "engine/Math.h"
#include "engine/Render.h"
#include "engine/Scene.h"
#include "flowers/TypeLineView.h"

class DrawingLine : public engine::Component {
public:
    // Set in the editor.
    engine::LineRenderer* _lineRenderer = nullptr;
    // The template of the line's material; never drawn itself.
    const engine::Material* _lineMat = nullptr;
    engine::Color _default{1, 1, 1, 1};
    engine::Color _error{1, 0.3f, 0.25f, 1};
    engine::Color _connect{0.4f, 1, 0.4f, 1};
    // Texture-offset units per second along the line.
    float _scrollSpeed = 1.f;

    void ListRequired(engine::RequiredRefs& refs) const override;
    void Awake() override;
    void Update() override;
    void LateUpdate() override;

    // Both points at `firstPoint`, Default state, shown.
    void Init(const engine::Vector3& firstPoint);
    // The moving end, held at the start point's height.
    void UpdateLine(const engine::Vector3& secondPoint, TypeLineView typeLineView);
    void Disable();

    TypeLineView GetState() const { return _typeLineView; }
    engine::Material* GetCurrentMaterial() const { return _currentMat; }

private:
    TypeLineView _typeLineView = TypeLineView::Default;
    float _targetPosY = 0.f;
    const int _countPoints = 2;
    engine::Material* _currentMat = nullptr;
};
