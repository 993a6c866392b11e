#include "ui/vista/dispositivos_de_camera.hpp"

#include <algorithm>
#include <filesystem>
#include <vector>

namespace zerezi::camera_gst {

std::optional<std::string> primeiraCamera(const std::string& pasta) {
  std::error_code ec;
  std::vector<std::string> achadas;
  for (const auto& e : std::filesystem::directory_iterator(pasta, ec)) {
    const std::string nome = e.path().filename().string();
    if (nome.rfind("video", 0) == 0) achadas.push_back(e.path().string());
  }
  if (achadas.empty()) return std::nullopt;
  std::sort(achadas.begin(), achadas.end());
  return achadas.front();
}

} // namespace zerezi::camera_gst
