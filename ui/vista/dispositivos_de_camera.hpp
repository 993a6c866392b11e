#pragma once
// Where the camera's screens find a camera.
#include <optional>
#include <string>

namespace zerezi::camera_gst {

// The first camera device of `pasta` ("video*", by name), or none.
std::optional<std::string> primeiraCamera(const std::string& pasta);

} // namespace zerezi::camera_gst
