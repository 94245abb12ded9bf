#pragma once
// The hint pictures show while the mouse is over the inner area of the link label "不会使用请点击
// 这里.": its outer two-pixel rim does not count.
namespace qm {

inline bool insideHintArea(int x, int y) { return x >= 2 && x <= 122 && y >= 2 && y <= 15; }

}  // namespace qm
