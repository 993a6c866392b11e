#pragma once
// The look of the media views (image cards, viewer, thumbnails, notes): one
// CSS provider, installed by the first of them.
namespace zerezi {

void instalarCssDasMidias();

} // namespace zerezi
