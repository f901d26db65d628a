#include "input/DrawingLine.h"

#include "engine/Engine.h"

void DrawingLine::ListRequired(engine::RequiredRefs& refs) const {
    refs.Need("_lineRenderer", _lineRenderer);
    refs.Need("_lineMat", _lineMat);
}

void DrawingLine::Awake() {
    Disable();
    // The renderer draws its own copy, so tint and scroll never reach the shared template.
    _lineRenderer->SetMaterial(*_lineMat);
    _currentMat = &_lineRenderer->GetMaterial();
}

void DrawingLine::Init(const engine::Vector3& firstPoint) {
    _lineRenderer->SetPositionCount(_countPoints);
    _lineRenderer->SetPosition(0, firstPoint);
    _lineRenderer->SetPosition(1, firstPoint);
    _targetPosY = firstPoint.y;
    _typeLineView = TypeLineView::Default;
    // A line enabled during a frame gets its first steps in the next one; its first frame on
    // screen must not show the last drag's tint.
    _currentMat->SetColor(_default);
    SetEnabled(true);
}

void DrawingLine::UpdateLine(const engine::Vector3& secondPoint, TypeLineView typeLineView) {
    _lineRenderer->SetPosition(1, engine::Vector3(secondPoint.x, _targetPosY, secondPoint.z));
    _typeLineView = typeLineView;
}

void DrawingLine::Disable() {
    _lineRenderer->SetPositionCount(0);
    SetEnabled(false);
}

void DrawingLine::Update() {
    // Absolute, not accumulated: the pattern runs on smoothly from one drag to the next.
    const float offset = _scrollSpeed * static_cast<float>(engine::Engine::Current().GetTime().GameTime);
    _currentMat->SetTextureOffset("_BaseMap", engine::Vector2(offset, 0.f));
}

void DrawingLine::LateUpdate() {
    // After the validator's step, so a frame shows the verdict of that same frame.
    switch (_typeLineView) {
        case TypeLineView::Default: _currentMat->SetColor(_default); break;
        case TypeLineView::Error: _currentMat->SetColor(_error); break;
        case TypeLineView::Connect: _currentMat->SetColor(_connect); break;
    }
}
