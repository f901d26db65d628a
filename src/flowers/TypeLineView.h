#pragma once
// The state of a dragged connection: no target, a target the connection to which is invalid, or
// one it may be made to. The drag validator sets it; the line and the nodes' aim markers show it.

enum class TypeLineView {
    Default = 0,
    Error = 1,
    Connect = 2,
};
